// Helpers for the reliability tests (faults, kills, bad input): phone-book images as bytes,
// put down before a run and taken up after it, and the check that a run ended on the main
// screen.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bluefern::testing {

// The bytes of VEDIROZ.DAT, or nothing when there is no such file.
using Image = std::optional<std::string>;

// Entries 1..count as NumberedEntry makes them.
std::string Book(int count);
// The same with BlankRecord at entry p, the later entries one place on: Insert's first step.
std::string BookWithGap(int count, int p);
// Entries count..1: every field out of order, so that a sort on any of them moves entries.
std::string ReversedBook(int count);
// The phone book holding only the sample entry, and its first name, trimmed.
std::string SampleImage();
std::string SampleName();

// A file a command replaces, and the scratch file it builds the new one in.
struct WatchedFile {
  const char* file;
  const char* scratch;
};
inline constexpr WatchedFile kPhoneBookFile{"VEDIROZ.DAT", "temp.tmp"};
inline constexpr WatchedFile kModemFile{"VMODEM.DAT", "temp.tmp"};

// Makes the current directory hold exactly this image of the file and no scratch file.
void PutImage(const Image& image, const WatchedFile& watched = kPhoneBookFile);
Image TakeImage(const WatchedFile& watched = kPhoneBookFile);
bool OneOf(const Image& image, const std::vector<Image>& allowed);
// The trimmed first names of the entries (a partial record at the end counts as one).
std::vector<std::string> FirstNames(const std::string& bytes);
// What a file holds in brief: a phone book's first names, a text file's lines.
std::vector<std::string> Summary(const std::string& bytes,
                                 const WatchedFile& watched = kPhoneBookFile);
// For failure messages: the size and the summary.
std::string Describe(const Image& image, const WatchedFile& watched = kPhoneBookFile);

// Whether the screenshot shows the main screen with its list: the title, and the
// bottom-of-file row on one of the sixteen rows.
bool ShowsMainScreen(const std::string& shotPath);

// Starts the real program headless in the current directory on script text (written to
// spawned-script.txt), its standard error going to spawned-errors.txt. fileSizeLimit > 0
// caps the size of every file it writes (writes past it fail with EFBIG).
int SpawnProgram(const std::string& script, long fileSizeLimit = 0);
// Waits for the child: its exit status, or 128 + the signal that ended it.
int WaitForProgram(int pid);

struct SpawnOptions {
  long fileSizeLimit = 0;  // as for SpawnProgram
  // Standard output: outputFd when it is one, else the file outputPath (made afresh).
  std::string outputPath = "/dev/null";
  int outputFd = -1;
  std::vector<int> ignoredSignals;  // ignored when the program starts, as nohup does
};
// Starts the real program with exactly these arguments in the current directory, its standard
// error going to spawned-errors.txt.
int SpawnBinary(const std::vector<std::string>& args, const SpawnOptions& options = {});
// As WaitForProgram, but a program still running after limitMs is killed and -1 returned: a
// test of something that must not hang fails instead of hanging the suite.
int WaitForProgramWithin(int pid, int limitMs);
// Waits until path exists (the phone book's lock shows that a spawned program is running
// with its signal handlers in place); false when it has not come within limitMs.
bool AwaitFile(const std::string& path, int limitMs);
// What the last spawned program wrote to its standard error.
std::string SpawnedErrors();

}  // namespace bluefern::testing
