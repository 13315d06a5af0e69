// Shared helpers for the tests: a fresh working directory per test, phone-book fixtures,
// headless runs of the whole program and reading back their screenshots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "main/program.h"
#include "platform/devices/line_printer.h"
#include "platform/display/framebuffer.h"
#include "platform/display/palette.h"
#include "store/phone_record.h"

namespace bluefern::testing {

// Makes a fresh temporary directory the current one for the object's lifetime.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Sets environment variables for the object's lifetime (nullopt unsets one) and puts back
// what was there before. The tests start with LC_ALL, LC_TELEPHONE and LANG unset, so that
// the locale of the machine running them names no country.
class ScopedEnvironment {
 public:
  using Setting = std::pair<std::string, std::optional<std::string>>;
  explicit ScopedEnvironment(const std::vector<Setting>& settings);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<Setting> previous_;
};

// Compiles the system's locale source (e.g. "de_DE") with a charmap ("ISO-8859-1", quick to
// build) into dir/name with localedef, for runs with LOCPATH=dir. False when it cannot.
bool GenerateLocale(const std::string& dir, const std::string& source, const std::string& charmap,
                    const std::string& name);

// An entry whose fields all name n, so that moved or doubled entries show.
PhoneRecord NumberedEntry(int n);
// An entry of a person in the USA with this name and Phone, the rest blank.
PhoneRecord PersonEntry(const std::string& first, const std::string& last,
                        const std::string& phone);
// Writes VEDIROZ.DAT (or path) with entries 1..count made by NumberedEntry.
void WritePhoneBook(int count, const std::string& path = "VEDIROZ.DAT");
// Writes VEDIROZ.DAT (or path) holding exactly these entries, in this order.
void WritePhoneBook(const std::vector<PhoneRecord>& records,
                    const std::string& path = "VEDIROZ.DAT");
std::vector<std::uint8_t> ReadBytes(const std::string& path);
// The bytes of a phone book holding these records in this order.
std::vector<std::uint8_t> BookBytes(const std::vector<PhoneRecord>& records);
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// The second user of the tests that need one (files of another user, a program run as it).
inline constexpr const char* kPeerName = "bluefern-peer";
// That user's uid, made when missing. Empty, with why in reason, when it cannot be had.
std::optional<uid_t> PeerUser(std::string& reason);

// A printer choice for a test: the target, the status it is made to report, its timeout.
PrinterChoice PrinterAt(std::string target, std::optional<int> status = std::nullopt,
                        int timeoutMs = kDefaultPrinterTimeoutMs);

// Runs the program headless in the current directory with the script text and returns its
// exit status. The clock starts at clock. probe, when given, arms a file fault for the run and
// receives its count of file operations.
int RunHeadless(const std::string& script, const std::string& clock = "2024-03-05 21:41:07",
                const std::vector<std::string>& extraArgs = {}, RunProbe* probe = nullptr);

// A screenshot written by a "shot FILE.ppm" line, as palette indices.
class Shot {
 public:
  explicit Shot(const std::string& ppmPath);
  Colour Pixel(int x, int y) const { return Colour(pixels_[y * kScreenWidth + x]); }
  // The text of a run of 8 x 16 cells on the cell grid (row, col from 1), read back by
  // matching glyphs of the font in colour fg; '?' where no glyph matches.
  std::string TextAtCell(int row, int col, int length, Colour fg) const;
  // The same for text placed at a pixel position.
  std::string TextAt(int x, int y, int length, Colour fg) const;
  // The same for the 8 x 8 glyphs of TextStep, one every 8 pixels; ASCII alone.
  std::string SmallTextAt(int x, int y, int length, Colour fg) const;

 private:
  std::vector<std::uint8_t> pixels_;
};

}  // namespace bluefern::testing
