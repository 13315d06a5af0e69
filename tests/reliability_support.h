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
// The phone book holding only the sample entry, and its first name, trimmed.
std::string SampleImage();
std::string SampleName();

// Makes the current directory hold exactly this phone book and no temp.tmp.
void PutImage(const Image& image);
Image TakeImage();
bool OneOf(const Image& image, const std::vector<Image>& allowed);
// The trimmed first names of the entries (a partial record at the end counts as one).
std::vector<std::string> FirstNames(const std::string& bytes);
// For failure messages: the size and the first names.
std::string Describe(const Image& image);

// Whether the screenshot shows the main screen with its list: the title, and the
// bottom-of-file row on one of the sixteen rows.
bool ShowsMainScreen(const std::string& shotPath);

// Starts the real program headless in the current directory on script text (written to
// spawned-script.txt), its standard error going to spawned-errors.txt. fileSizeLimit > 0
// caps the size of every file it writes (writes past it fail with EFBIG).
int SpawnProgram(const std::string& script, long fileSizeLimit = 0);
// Waits for the child: its exit status, or 128 + the signal that ended it.
int WaitForProgram(int pid);

}  // namespace bluefern::testing
