/*
 * Sets up the state a test needs, runs the whole program on it and reads back what it left.
 * Fixtures build records from a blank one, and the phone book is written as those records' raw
 * bytes end to end. A headless run goes through files in the current directory, so a
 * ScratchDirectory should exist before files are written with relative paths and outlive the last
 * read. A screenshot is turned into palette indices once, and text is then recognised by comparing
 * its pixels with the program's own fonts. Working directory and environment belong to the whole
 * process, so the two scoped classes put them back in their destructors.
 */
#include "test_support.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "main/program.h"
#include "platform/display/font_data.h"
#include "platform/display/palette.h"

namespace bluefern::testing {
namespace {

// An empty string and nullopt differ here: the first leaves the variable set but empty, the second
// removes it.
void Apply(const ScopedEnvironment::Setting& setting) {
  if (setting.second) {
    setenv(setting.first.c_str(), setting.second->c_str(), 1);
  } else {
    unsetenv(setting.first.c_str());
  }
}

// Dialing depends on the country the locale names: no test may take it from the machine.
const bool kNoLocaleCountry = [] {
  for (const char* name : {"LC_ALL", "LC_TELEPHONE", "LANG"}) unsetenv(name);
  return true;
}();

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::vector<Setting>& settings) {
  for (const Setting& setting : settings) {
    const char* value = std::getenv(setting.first.c_str());
    // The old value is copied, because the pointer from getenv may no longer hold it once the
    // variable is changed. A variable that was absent is kept as nullopt, so that restoring unsets
    // it.
    previous_.push_back({setting.first, value ? std::optional<std::string>(value) : std::nullopt});
    Apply(setting);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const Setting& setting : previous_) Apply(setting);
}

bool GenerateLocale(const std::string& dir, const std::string& source, const std::string& charmap,
                    const std::string& name) {
  std::filesystem::create_directories(dir);
  // The slash in the output path makes localedef write there instead of adding to the system's
  // locale archive. The arguments stand in single quotes, so none of them may contain one.
  std::string command = "localedef -i '" + source + "' -f '" + charmap + "' '" + dir + "/" + name +
                        "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(dir + "/" + name);
}

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "bluefern-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // A test may have taken permissions away from the folder; without the owner's rights its entries
  // could not be removed. The error_code forms keep a failed clean-up from throwing out of the
  // destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

PhoneRecord PersonEntry(const std::string& first, const std::string& last,
                        const std::string& phone) {
  PhoneRecord record = BlankRecord;
  AssignField(record.FirstName, first);
  AssignField(record.LastName, last);
  AssignField(record.Phone, phone);
  AssignField(record.Country, "USA");
  return record;
}

std::optional<uid_t> PeerUser(std::string& reason) {
  if (::geteuid() != 0) {
    reason = "only root can make a second user";
    return std::nullopt;
  }
  // Tests in other processes may be making it at the same moment: useradd then finds the
  // user there, or the user list locked, and the next look finds the user.
  for (int attempt = 0; attempt < 200; ++attempt) {
    // The look-up comes first, so an existing user is reused, and a successful useradd goes
    // straight round to it for the uid. Failed attempts sleep 20 ms each, about 4 s over 200 of
    // them.
    if (const passwd* user = ::getpwnam(kPeerName)) return user->pw_uid;
    if (std::system("useradd --system --no-create-home --shell /usr/sbin/nologin "
                    "bluefern-peer >/dev/null 2>&1") != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  reason = std::string("useradd could not make the user ") + kPeerName;
  return std::nullopt;
}

PhoneRecord NumberedEntry(int n) {
  PhoneRecord record = BlankRecord;
  std::string tag = std::to_string(n);
  AssignField(record.FirstName, "First" + tag);
  AssignField(record.LastName, "Last" + tag);
  AssignField(record.Address1, tag + " Main Street");
  AssignField(record.Address2, "Suite " + tag);
  AssignField(record.City, "City" + tag);
  AssignField(record.State, "State" + tag);
  AssignField(record.Zip, "Z" + tag);
  AssignField(record.Phone, "555-" + tag);
  AssignField(record.Country, "Country" + tag);
  AssignField(record.Comment, "Comment for entry " + tag);
  return record;
}

void WritePhoneBook(int count, const std::string& path) {
  std::vector<PhoneRecord> records;
  // A negative count would become a huge size; taken as 0, it gives an empty book, as the loop
  // then adds nothing.
  records.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int n = 1; n <= count; ++n) records.push_back(NumberedEntry(n));
  WritePhoneBook(records, path);
}

void WritePhoneBook(const std::vector<PhoneRecord>& records, const std::string& path) {
  std::string bytes;
  bytes.reserve(records.size() * kRecordBytes);
  for (const PhoneRecord& record : records)
    bytes.append(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> BookBytes(const std::vector<PhoneRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const PhoneRecord& r : records)
    bytes.insert(bytes.end(), r.Bytes().begin(), r.Bytes().end());
  return bytes;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A missing file gives the same empty result as an empty one.
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was really read, in case the file became shorter after its size was taken.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PrinterChoice PrinterAt(std::string target, std::optional<int> status, int timeoutMs) {
  PrinterChoice choice;
  choice.target = std::move(target);
  choice.forcedStatus = status;
  choice.timeoutMs = timeoutMs;
  return choice;
}

int RunHeadless(const std::string& script, const std::string& clock,
                const std::vector<std::string>& extraArgs, RunProbe* probe) {
  // A later run in the same directory overwrites this script.
  WriteText("test-script.txt", script);
  std::vector<std::string> args = {"--headless", "--script", "test-script.txt", "--clock", clock};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return RunProgram(args, probe);
}

Shot::Shot(const std::string& ppmPath) {
  std::vector<std::uint8_t> bytes = ReadBytes(ppmPath);
  const std::string header = "P6\n640 480\n255\n";
  // The header is 15 bytes, so a 640 x 480 picture takes 15 + 921600 = 921615. A missing file
  // reads as no bytes and is refused here too.
  if (bytes.size() != header.size() + kScreenWidth * kScreenHeight * 3) {
    throw std::runtime_error("not a 640x480 screenshot: " + ppmPath);
  }
  pixels_.resize(kScreenWidth * kScreenHeight);
  // Screens are long runs of one colour: the palette is searched only where the colour changes.
  std::uint32_t lastRgb = ~0u;
  int index = -1;
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
    const std::uint8_t* rgb = &bytes[header.size() + 3 * i];
    // Red 255, green 85, blue 0 pack to 0xFF5500. The value fits in 24 bits, so it cannot equal
    // the all-ones start value and the first pixel is always looked up.
    std::uint32_t packed = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    if (packed != lastRgb) {
      lastRgb = packed;
      index = -1;
      for (int c = 0; c < 16; ++c) {
        if (kPalette[c].r == rgb[0] && kPalette[c].g == rgb[1] && kPalette[c].b == rgb[2]) {
          index = c;
        }
      }
      if (index < 0) throw std::runtime_error("colour outside the palette in " + ppmPath);
    }
    pixels_[i] = static_cast<std::uint8_t>(index);
  }
}

// The run must lie within the screen, since Pixel checks no range.
std::string Shot::TextAt(int x, int y, int length, Colour fg) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    char found = '?';
    // Printable ASCII first, so that a blank reads as a blank rather than as NUL.
    for (int code = 32; code < 256 + 32 && found == '?'; ++code) {
      // Codes 32 to 255 come first, then 256 to 287 wrap to 0 to 31.
      int c = code % 256;
      bool same = true;
      for (int r = 0; r < 16 && same; ++r) {
        for (int b = 0; b < 8 && same; ++b) {
          bool on = kFont8x16[c][r] & (0x80 >> b);
          // A glyph's set bits must be in fg and its clear bits in some other colour, whichever
          // that is. A cell without fg therefore reads as a blank, and text in another colour is
          // not seen.
          same = on == (Pixel(x + 8 * i + b, y + r) == fg);
        }
      }
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  return text;
}

std::string Shot::SmallTextAt(int x, int y, int length, Colour fg) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    char found = '?';
    for (int c = 32; c < 128 && found == '?'; ++c) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r) {
        for (int b = 0; b < 8 && same; ++b) {
          // The highest bit is the leftmost pixel: b = 0 tests 0x80, b = 7 tests 0x01.
          bool on = kFont8x8[c][r] & (0x80 >> b);
          same = on == (Pixel(x + 8 * i + b, y + r) == fg);
        }
      }
      if (same) found = static_cast<char>(c);
    }
    text += found;
  }
  return text;
}

std::string Shot::TextAtCell(int row, int col, int length, Colour fg) const {
  // Cells count from 1 and pixels from 0: row 3, column 14 starts at x = 104, y = 32.
  return TextAt(8 * (col - 1), 16 * (row - 1), length, fg);
}

}  // namespace bluefern::testing
