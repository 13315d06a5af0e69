// Whole scripted runs with the k-th file operation failing, once and from k on, for every k
// the run reaches. After each run the phone book must be exactly one of the images the
// command may leave (before, after, or a step it commits on the way), and the program must be
// back on the main screen, or have ended with its message when the failure kept coming back.
// And the same commands run without a failure, for the order of every rewrite's operations.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "exchange_sort_reference.h"
#include "reliability_support.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using testing::RunHeadless;
using testing::ScratchDirectory;

struct Scenario {
  const char* name;
  std::optional<std::string> before;  // nothing: no phone book at the start
  std::string script;                 // ends on the main screen; "shot end.ppm" then Esc
  // The finished command's file: the first names of a phone book, the lines of a text file.
  std::vector<std::string> afterSummary;
  // Images the command commits on its way (Insert's blank entry before the form), or that
  // stand for its result (no file at all opens as the sample entry).
  std::vector<std::optional<std::string>> steps = {};
  // The file the command writes, and the scratch name its replacement is built under.
  testing::WatchedFile watched = testing::kPhoneBookFile;
};

// Keys that come after a failed command land on the main screen again; the typed names avoid
// the command letters (I C E S Q M D P) so that they do nothing there.
const std::string kEnd = "shot end.ppm\nkey Esc\n";

std::string Ups(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "key Up\n";
  return keys;
}

std::string Downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "key Down\n";
  return keys;
}

const std::string kSample = testing::SampleName();

// The first names of a phone book sorted on field k, stopped after pass stopInPass (0: not).
std::vector<std::string> SortedNames(const std::string& book, int k, std::int64_t stopInPass) {
  testing::SortResult sorted =
      testing::ReferenceSort(testing::Bytes(book.begin(), book.end()), k, stopInPass);
  return testing::FirstNames(std::string(sorted.file.begin(), sorted.file.end()));
}

// The query finds entry 3 and edits both ends of it: the first name and the comment.
const std::string kQueryEdit = "key q\nkey s\ntype First3\nkey Tab\nkey e\nkey #25\ntype Hal\n" +
                               Downs(9) + "key #25\ntype Note\nkey Tab\n";
const std::string kModemBefore = "2\r\n9600\r\nATD\r\n;\r\nATH\r\n";

// One row a scenario: its name, the file before (nothing: none), a script that runs the
// command and ends with kEnd, the summary of the file it leaves, the images it commits on the
// way, and, for a file other than the phone book, that file and its scratch name.
std::vector<Scenario> Scenarios() {
  using testing::Book;
  using testing::BookWithGap;
  return {
      // Opening makes the missing file first, empty: no entries either way, and both open
      // as the sample entry.
      {"StartWithoutPhoneBook", std::nullopt, kEnd, {kSample}, {std::string()}},
      {"StartWithEmptyPhoneBook", std::string(), kEnd, {kSample}},
      // Both ends of the entry change, so that half of it written would show.
      {"Change",
       Book(5),
       Ups(1) + "key c\nkey #25\ntype Hal\n" + Downs(9) + "key #25\ntype Note\nkey Tab\n" + kEnd,
       {"First1", "First2", "First3", "First4", "Hal"}},
      {"InsertAtRowOne",
       Book(5),
       Ups(5) + "key i\ntype Hal\nkey Tab\n" + kEnd,
       {"Hal", "First1", "First2", "First3", "First4", "First5"},
       {BookWithGap(5, 1)}},
      {"InsertAtBottomOfFile",
       Book(5),
       "key i\ntype Hal\nkey Tab\n" + kEnd,
       {"First1", "First2", "First3", "First4", "First5", "Hal"},
       {BookWithGap(5, 6)}},
      {"EraseFirst",
       Book(5),
       Ups(5) + "key e\nkey y\n" + kEnd,
       {"First2", "First3", "First4", "First5"}},
      {"EraseMiddle",
       Book(5),
       Ups(3) + "key e\nkey y\n" + kEnd,
       {"First1", "First2", "First4", "First5"}},
      // Erasing the only entry removes the file; the reopening makes it again, empty, then
      // with the sample entry.
      {"EraseOnly",
       Book(1),
       Ups(1) + "key e\nkey y\n" + kEnd,
       {kSample},
       {std::nullopt, std::string()}},
      {"ShortenAtEsc", Book(3) + std::string(100, 'x'), kEnd, {"First1", "First2", "First3"}},
      // On Last Name, from the menu's first item one down.
      {"SortCompleted", testing::ReversedBook(5), "key s\nkey Down\nkey Enter\n" + kEnd,
       SortedNames(testing::ReversedBook(5), 2, 0)},
      // Esc waiting for the sort's first poll stops it after one pass.
      {"SortStopped", testing::ReversedBook(5), "job key Esc\nkey s\nkey Down\nkey Enter\n" + kEnd,
       SortedNames(testing::ReversedBook(5), 2, 1)},
      {"QueryEdit", Book(5), kQueryEdit + kEnd, {"First1", "First2", "Hal", "First4", "First5"}},
      // The dial prefix typed over (no command letters: after a failure the keys reach the main
      // screen); the other four lines must come through whole too.
      {"SaveModemParams",
       kModemBefore,
       "key P\nkey Down\nkey Down\ntype atx\nkey Tab\n" + kEnd,
       {"2", "9600", "ATX", ";", "ATH"},
       {},
       testing::kModemFile},
  };
}

struct Fault {
  const char* name;
  int error;
  bool shortWrite;
};

// EXDEV is what a refused rename reports; the others can strike any operation.
const Fault kFaults[] = {
    {"ENOSPC", ENOSPC, false}, {"EIO", EIO, false},           {"EACCES", EACCES, false},
    {"EXDEV", EXDEV, false},   {"short write", ENOSPC, true},
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The watched file as the row has it; beside another file, the same small phone book every
// run, so that each run meets the same operations.
void PutFiles(const Scenario& scenario) {
  if (std::string(scenario.watched.file) != testing::kPhoneBookFile.file) {
    testing::PutImage(testing::Book(2));
  }
  testing::PutImage(scenario.before, scenario.watched);
}

// The failures that strike once and the lasting ones are two tests of each scenario, which
// run in parallel.
class FaultInjectionTest : public ::testing::TestWithParam<std::tuple<Scenario, bool>> {};

TEST_P(FaultInjectionTest, EveryFailingOperationLeavesBeforeOrAfter) {
  const Scenario& scenario = std::get<0>(GetParam());
  const bool persistent = std::get<1>(GetParam());
  ScratchDirectory dir;

  // A clean run: its result is the after image, and its operations are the ones to fail.
  PutFiles(scenario);
  RunProbe clean;
  ASSERT_EQ(RunHeadless(scenario.script, "2024-03-05 21:41:07", {}, &clean), 0);
  const Image after = testing::TakeImage(scenario.watched);
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(testing::Summary(*after, scenario.watched), scenario.afterSummary);
  ASSERT_TRUE(testing::ShowsMainScreen("end.ppm"));
  ASSERT_GT(clean.operations, 0);

  std::vector<Image> allowed = {scenario.before, after};
  allowed.insert(allowed.end(), scenario.steps.begin(), scenario.steps.end());

  int runs = 0;
  for (const Fault& fault : kFaults) {
    for (std::int64_t k = 1; k <= clean.operations; ++k) {
      SCOPED_TRACE(::testing::Message()
                   << scenario.name << ": operation " << k << " fails with " << fault.name
                   << (persistent ? " and so does every one after it" : " once"));
      PutFiles(scenario);
      fs::remove("end.ppm");
      RunProbe probe;
      probe.fault = {k, fault.error, persistent, fault.shortWrite};
      ::testing::internal::CaptureStderr();
      int status = RunHeadless(scenario.script, "2024-03-05 21:41:07", {}, &probe);
      std::string errors = ::testing::internal::GetCapturedStderr();
      ++runs;

      EXPECT_TRUE(testing::OneOf(testing::TakeImage(scenario.watched), allowed))
          << scenario.watched.file << ": "
          << testing::Describe(testing::TakeImage(scenario.watched), scenario.watched);
      if (persistent) {
        ASSERT_TRUE(status == 0 || status == 1) << status;
        if (status == 1) {
          EXPECT_NE(errors.find("bluefern: "), std::string::npos) << errors;
        }
      } else if (status == 1) {
        // Only the lock comes before the screen; failing there the program never starts.
        EXPECT_NE(errors.find("cannot lock"), std::string::npos) << errors;
      } else {
        EXPECT_EQ(status, 0) << errors;
        EXPECT_TRUE(testing::ShowsMainScreen("end.ppm")) << errors;
        EXPECT_FALSE(fs::exists(scenario.watched.scratch)) << errors;
      }
      if (fs::exists(scenario.watched.scratch)) {
        // Left where a lasting fault kept it from being removed: the next start removes it
        // and goes on with the phone book as it is.
        ASSERT_EQ(RunHeadless("shot end.ppm\n"), 0);
        EXPECT_FALSE(fs::exists(scenario.watched.scratch));
        EXPECT_TRUE(testing::ShowsMainScreen("end.ppm"));
        EXPECT_TRUE(testing::OneOf(testing::TakeImage(scenario.watched), allowed));
      }
    }
  }
  RecordProperty("runs", runs);
}

// Each replacement of the watched file, as the file layer's log shows it: the index of the
// rename of its scratch file over it.
std::vector<std::size_t> Renames(const std::vector<FileOperation>& log,
                                 const testing::WatchedFile& watched) {
  std::vector<std::size_t> renames;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].step == FileOperation::Step::kRename && log[i].target == watched.file) {
      renames.push_back(i);
    }
  }
  return renames;
}

std::string Shown(const FileOperation& op) {
  // In the order of FileOperation::Step.
  static const char* const kSteps[] = {"open",
                                       "create",
                                       "look",
                                       "measure",
                                       "read",
                                       "write",
                                       "flush",
                                       "close",
                                       "rename",
                                       "delete",
                                       "flush directory",
                                       "flush file system",
                                       "lock",
                                       "make folder",
                                       "list"};
  return std::string(kSteps[static_cast<int>(op.step)]) + " " + op.path +
         (op.target.empty() ? "" : " to " + op.target);
}

class RewriteOrderTest : public ::testing::TestWithParam<Scenario> {};

// What the crash-safety of every rewrite rests on: the new file's bytes are forced to the disk
// before the rename puts its name on them, and the directory is forced to the disk after it,
// before the program goes on to anything else.
TEST_P(RewriteOrderTest, WritesThenFlushThenRenameThenDirectoryFlush) {
  using Step = FileOperation::Step;
  const Scenario& scenario = GetParam();
  ScratchDirectory dir;
  PutFiles(scenario);
  RunProbe probe;
  ASSERT_EQ(RunHeadless(scenario.script, "2024-03-05 21:41:07", {}, &probe), 0);
  const std::vector<FileOperation>& log = probe.log;
  std::string shown;
  for (const FileOperation& op : log) shown += "\n  " + Shown(op);
  SCOPED_TRACE("the run's file operations:" + shown);

  const std::vector<std::size_t> renames = Renames(log, scenario.watched);
  ASSERT_FALSE(renames.empty()) << scenario.watched.file << " was never replaced";
  std::size_t start = 0;  // where this replacement's operations begin
  for (std::size_t rename : renames) {
    const std::string& scratch = log[rename].path;
    EXPECT_EQ(scratch, scenario.watched.scratch);
    std::size_t created = rename, lastWrite = rename, lastFlush = rename;
    for (std::size_t i = start; i < rename; ++i) {
      if (log[i].path != scratch) continue;
      if (log[i].step == Step::kCreate) created = i;
      if (log[i].step == Step::kWrite) lastWrite = i;
      if (log[i].step == Step::kFlush) lastFlush = i;
    }
    ASSERT_LT(created, rename) << "renamed a scratch file it never made";
    ASSERT_LT(lastFlush, rename) << "renamed " << scratch << " without flushing it";
    if (lastWrite != rename) {
      EXPECT_LT(created, lastWrite);
      EXPECT_LT(lastWrite, lastFlush) << "wrote " << scratch << " after its flush";
    }
    // The directory's flush follows at once: nothing is written, renamed or removed between.
    ASSERT_LT(rename + 1, log.size());
    const FileOperation& next = log[rename + 1];
    EXPECT_TRUE(next.step == Step::kFlushDirectory && next.path == ".")
        << "after " << Shown(log[rename]) << " came " << Shown(next);
    start = rename + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RewriteOrderTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultInjectionTest,
                         ::testing::Combine(::testing::ValuesIn(Scenarios()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Lasting" : "_Once");
                         });

}  // namespace
}  // namespace bluefern
