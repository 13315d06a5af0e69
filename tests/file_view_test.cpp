// A file seen in memory through Files: its bytes then NULs, pages that the file loses while
// it is seen (another program shortens it) read as NULs instead of stopping the program, and
// no replacement commits after such a loss.
#include "platform/files/file_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files/files.h"
#include "test_support.h"

namespace bluefern {
namespace {

using testing::ReadBytes;

// Bytes that differ from NUL and from their neighbours, so that a page out of place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i % 251);
  return bytes;
}

std::vector<std::uint8_t> Seen(const FileView& view) {
  return {view.Bytes().begin(), view.Bytes().end()};
}

TEST(FileViewTest, ShowsTheFileThenNuls) {
  testing::ScratchDirectory dir;
  struct Case {
    std::size_t fileBytes, viewBytes;
  } cases[] = {
      {0, 100},     {100, 100},   {100, 5000},    // past the end, in its last page and beyond
      {8192, 8192}, {8192, 8300}, {10000, 4096},  // whole pages; a view shorter than the file
      {5000, 0},
  };
  for (const Case& c : cases) {
    const std::string bytes = Pattern(c.fileBytes);
    testing::WriteText("f.dat", bytes);
    Files files;
    std::unique_ptr<RecordFile> file = files.OpenRecords("f.dat", 1);
    std::unique_ptr<FileView> view = file->View(c.viewBytes);
    file->Close();  // the view outlives the open file
    std::vector<std::uint8_t> want(bytes.begin(),
                                   bytes.begin() + std::min(c.fileBytes, c.viewBytes));
    want.resize(c.viewBytes, 0);
    EXPECT_TRUE(Seen(*view) == want) << c.fileBytes << " bytes seen as " << c.viewBytes;
    EXPECT_TRUE(view->Intact());
  }
}

TEST(FileViewTest, PagesLostToAShorteningReadAsNulsAndStopTheNextCommit) {
  testing::ScratchDirectory dir;
  const std::string bytes = Pattern(3 * 4096 + 500);
  testing::WriteText("book.dat", bytes);
  testing::WriteText("other.dat", "old");
  Files files;
  std::unique_ptr<FileView> view = files.OpenRecords("book.dat", 1)->View(bytes.size());
  std::filesystem::resize_file("book.dat", 100);  // as another program might
  std::vector<std::uint8_t> want(bytes.begin(), bytes.begin() + 100);
  want.resize(bytes.size(), 0);
  EXPECT_TRUE(Seen(*view) == want);
  EXPECT_FALSE(view->Intact());
  // Whatever the new file was built from, it does not take the name.
  EXPECT_THROW(files.WriteWhole("other.dat", "new", "temp.tmp"), PlatformFailure);
  EXPECT_EQ(ReadBytes("other.dat"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
  // Another Files has no part in this view; and once the view is gone, commits go on.
  Files elsewhere;
  elsewhere.WriteWhole("other.dat", "two", "temp.tmp");
  view.reset();
  files.WriteWhole("other.dat", "new", "temp.tmp");
  EXPECT_EQ(ReadBytes("other.dat"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
}

// Outside the views, a SIGBUS still stops the program: from a mapping of the program's own,
// and one sent by kill. (Under AddressSanitizer the stop is its report and exit status.)
TEST(FileViewDeathTest, ABusErrorElsewhereStillStopsTheProgram) {
  testing::ScratchDirectory dir;
  testing::WriteText("book.dat", Pattern(3 * 4096));
  testing::WriteText("own.dat", Pattern(3 * 4096));
  Files files;
  std::unique_ptr<FileView> view = files.OpenRecords("book.dat", 1)->View(3 * 4096);
  auto stopped = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
  EXPECT_EXIT(
      {
        int fd = ::open("own.dat", O_RDONLY);
        auto* own = static_cast<volatile std::uint8_t*>(
            ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_PRIVATE, fd, 0));
        std::filesystem::resize_file("own.dat", 10);
        int sum = own[2 * 4096];
        std::exit(sum == 0 ? 0 : 0);
      },
      stopped, "");
  EXPECT_EXIT(
      {
        ::raise(SIGBUS);
        std::exit(0);
      },
      stopped, "");
  EXPECT_TRUE(view->Intact());
}

}  // namespace
}  // namespace bluefern
