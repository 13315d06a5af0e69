// Any bytes as VMODEM.DAT: the reading gives exactly the file's first five lines (port and
// speed trimmed), or fails with PlatformFailure when there are fewer or a command is longer
// than its field, and never crashes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "modem/modem_params.h"
#include "platform/failure.h"
#include "platform/files/files.h"

namespace {

int home = -1;  // the folder the run started in, for libFuzzer's own paths

void Check(bool ok, const char* what) {
  if (!ok) {
    if (home >= 0 && ::fchdir(home) != 0) std::perror("modem params fuzz");
    std::fprintf(stderr, "modem params fuzz: %s\n", what);
    std::abort();
  }
}

// The settings file is read by its bare name, so each input is read in a scratch folder of
// the run's own, and the run goes back to where it was after each one. The name is kept in
// plain storage, which lasts until the folder is removed at exit.
char scratch[] = "/tmp/bluefern-fuzz-XXXXXX";

void RemoveScratch() {
  ::unlink((std::string(scratch) + "/" + bluefern::kModemParamsName).c_str());
  ::rmdir(scratch);
}

const char* Scratch() {
  static const bool made = [] {
    Check(::mkdtemp(scratch) != nullptr, "no scratch folder");
    home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(home >= 0, "cannot note the current folder");
    std::atexit(RemoveScratch);
    return true;
  }();
  (void)made;
  return scratch;
}

// The lines as a plain reading of the format finds them: a byte-order mark at the start
// skipped; each CR, LF or CR LF ends a line; a last line without an end counted when it holds
// anything.
std::vector<std::string> LinesOf(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// Port and speed are taken without the blanks around them.
std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = std::string(Scratch()) + "/" + kModemParamsName;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size), "cannot set up");
  ::close(fd);

  const std::vector<std::string> lines = LinesOf(text);
  bool fits = lines.size() >= 5;
  for (std::size_t i = 2; fits && i < 5; ++i) fits = lines[i].size() <= kModemCommandWidth;

  Check(::chdir(Scratch()) == 0, "cannot enter the scratch folder");
  Files files;
  ModemParams params;
  bool failed = false;
  try {
    LoadModemParams(files, params);
  } catch (const PlatformFailure&) {
    failed = true;
  }
  Check(::fchdir(home) == 0, "cannot go back");

  Check(failed == !fits, fits ? "a good file failed" : "a bad file was taken");
  if (fits) {
    Check(params.CommPort == Trimmed(lines[0]) && params.BaudRate == Trimmed(lines[1]) &&
              params.DialPrefix == lines[2] && params.DialSuffix == lines[3] &&
              params.ResetCommand == lines[4],
          "values are not the first five lines");
  }
  return 0;
}
