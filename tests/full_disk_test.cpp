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
  // VMODEM.DAT before, and so after (nothing: no such file either time).
  testing::Image modemParams = std::nullopt;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {};

// The disk fills while Insert or Sort builds the new phone book, or the parameters dialog
// the new VMODEM.DAT: the old file stays and the program goes on. A disk that cannot take even the
// sample entry ends the program with its message.
TEST_P(FullDiskTest, ANearlyFullDiskKeepsThePhoneBook) {
  const FullDiskCase& c = GetParam();
  ScratchDirectory dir;
  testing::PutImage(c.before);
  testing::PutImage(c.modemParams, testing::kModemFile);
  ASSERT_EQ(testing::WaitForProgram(testing::SpawnProgram(c.script, c.limit)), c.status);
  std::vector<std::uint8_t> errors = testing::ReadBytes("spawned-errors.txt");
  std::string said(errors.begin(), errors.end());
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(testing::TakeImage(), c.before);
  EXPECT_EQ(testing::TakeImage(testing::kModemFile), c.modemParams);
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
        // The sorted copy is built beside the old one, which leaves no room for a whole copy.
        FullDiskCase{"SortOnANearlyFullDisk", testing::Book(kNearlyFull), kBookBytes - kRecordBytes,
                     "key s\nkey Down\nkey Enter\nshot end.ppm\nkey Esc\n", 0, true},
        // Not even the few bytes of the settings fit (nor then a screenshot).
        FullDiskCase{"ParametersSaveOnANearlyFullDisk", testing::Book(kNearlyFull), 10,
                     "key P\nkey Down\nkey Down\ntype atx\nkey Tab\nkey Esc\n", 0, false,
                     "2\r\n9600\r\nATD\r\n;\r\nATH\r\n"},
        FullDiskCase{"NoRoomForTheSampleEntry", std::string(), 100, "key Esc\n", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bluefern
