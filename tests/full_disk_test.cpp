// A real full disk: the program itself under a limit on the size of the files it writes, as
// a nearly full disk limits them. The phone book stays as it was and the program goes on, or
// ends with its message when not even the sample entry fits.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "reliability_support.h"
#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

struct FullDiskCase {
  const char* name;
  std::optional<std::string> before;
  long limit;  // bytes any one file may reach
  std::string script;
  int status;   // the program's exit status
  bool goesOn;  // back on the main screen at the end
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// The disk fills while Insert builds the new phone book: the old one stays and the program
// goes on. A disk that cannot take even the sample entry ends the program with its message.
TEST_P(FullDiskTest, ANearlyFullDiskKeepsThePhoneBook) {
  const FullDiskCase& c = GetParam();
  ScratchDirectory dir;
  testing::PutImage(c.before);
  ASSERT_EQ(testing::WaitForProgram(testing::SpawnProgram(c.script, c.limit)), c.status);
  std::vector<std::uint8_t> errors = testing::ReadBytes("spawned-errors.txt");
  std::string said(errors.begin(), errors.end());
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(testing::TakeImage(), c.before);
  EXPECT_FALSE(fs::exists("temp.tmp"));
  if (c.goesOn) {
    EXPECT_TRUE(testing::ShowsMainScreen("end.ppm"));
  }
}

// Larger than a screenshot, which has to fit under the same limit.
constexpr int kNearlyFull = 4000;
const long kBookBytes = long{kNearlyFull} * kRecordBytes;

INSTANTIATE_TEST_SUITE_P(
    Limits, FullDiskTest,
    ::testing::Values(
        FullDiskCase{"InsertOnANearlyFullDisk", testing::Book(kNearlyFull),
                     kBookBytes + kRecordBytes / 2,
                     "key i\ntype Hal\nkey Tab\nshot end.ppm\nkey Esc\n", 0, true},
        FullDiskCase{"InsertInTheMiddle", testing::Book(kNearlyFull), kBookBytes + 10,
                     "key Up\nkey Up\nkey Up\nkey i\ntype Hal\nkey Tab\nshot end.ppm\nkey Esc\n", 0,
                     true},
        FullDiskCase{"NoRoomForTheSampleEntry", std::string(), 100, "key Esc\n", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bluefern
