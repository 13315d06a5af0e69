/*
 * Builds phone-book images as raw record bytes, puts them on disk, takes them up again and runs
 * the real program against them as a child process. The stages share the current directory:
 * images, the script, the error file and screenshots are all found there by relative name. A test
 * puts an image down, spawns the program, waits on the returned pid, and then compares the file
 * with the images it allows. Waiting comes before comparing, since a running child may still be
 * writing.
 */
#include "reliability_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/phone_record.h"
#include "test_support.h"

namespace bluefern::testing {

namespace fs = std::filesystem;

namespace {

std::string Bytes(const PhoneRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.Bytes().data()), kRecordBytes);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::string Book(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) bytes += Bytes(NumberedEntry(n));
  return bytes;
}

// p counts from 1: p = 3 inserts at offset 2 * kRecordBytes, before entry 3, and p = count + 1
// appends. A larger p makes insert throw std::out_of_range.
std::string BookWithGap(int count, int p) {
  std::string bytes = Book(count);
  bytes.insert(static_cast<std::size_t>(p - 1) * kRecordBytes, Bytes(BlankRecord));
  return bytes;
}

std::string ReversedBook(int count) {
  std::string bytes;
  for (int n = count; n >= 1; --n) bytes += Bytes(NumberedEntry(n));
  return bytes;
}

std::string SampleImage() { return Bytes(SampleEntry()); }

std::string SampleName() { return FirstNames(SampleImage()).front(); }

// Removing a file that does not exist is no error here. An empty string still creates a file of
// zero bytes; only nullopt leaves none.
void PutImage(const Image& image, const WatchedFile& watched) {
  fs::remove(watched.file);
  fs::remove(watched.scratch);
  if (image) WriteText(watched.file, *image);
}

Image TakeImage(const WatchedFile& watched) {
  if (!fs::is_regular_file(watched.file)) return std::nullopt;
  std::ifstream in(watched.file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// A nullopt in allowed matches only a missing file, not an empty one.
bool OneOf(const Image& image, const std::vector<Image>& allowed) {
  for (const Image& one : allowed) {
    if (one == image) return true;
  }
  return false;
}

std::vector<std::string> FirstNames(const std::string& bytes) {
  std::vector<std::string> names;
  // substr stops at the end of the bytes, so a cut-off last record yields a shorter name instead
  // of throwing.
  for (std::size_t at = 0; at < bytes.size(); at += kRecordBytes) {
    names.push_back(Trimmed(bytes.substr(at, 20)));
  }
  return names;
}

std::vector<std::string> Summary(const std::string& bytes, const WatchedFile& watched) {
  if (std::string(watched.file) == kPhoneBookFile.file) return FirstNames(bytes);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    // An unterminated last line runs to the end, and at = end + 2 then passes the size and ends
    // the loop. Text ending in CR LF gives no extra empty line.
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Describe(const Image& image, const WatchedFile& watched) {
  if (!image) return "none";
  std::string text = std::to_string(image->size()) + " bytes:";
  for (const std::string& part : Summary(*image, watched)) text += " '" + part + "'";
  return text;
}

bool ShowsMainScreen(const std::string& shotPath) {
  if (!fs::exists(shotPath)) return false;
  Shot shot(shotPath);
  if (shot.TextAt(90, 402, 8, kWhite) != "bluefern") return false;
  // The row is drawn black when selected and light grey otherwise, so both are tried. Its text
  // starts at column 27 with two spaces, which puts the bracket at column 29.
  for (int row = 7; row <= 22; ++row) {
    for (Colour fg : {kBlack, kLightGrey}) {
      if (shot.TextAtCell(row, 29, 7, fg) == "(bottom") return true;
    }
  }
  return false;
}

int SpawnProgram(const std::string& script, long fileSizeLimit) {
  WriteText("spawned-script.txt", script);
  SpawnOptions options;
  options.fileSizeLimit = fileSizeLimit;
  return SpawnBinary(
      {"--headless", "--script", "spawned-script.txt", "--clock", "2024-03-05 21:41:07"}, options);
}

int SpawnBinary(const std::vector<std::string>& args, const SpawnOptions& options) {
  // These pointers borrow from args, which outlives the call; the null pointer added last ends the
  // list, as exec requires.
  std::vector<char*> argv = {const_cast<char*>(BLUEFERN_BINARY)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (options.fileSizeLimit <= 0 && options.ignoredSignals.empty()) {
    // With nothing to set up between the fork and the program, it is started without copying
    // this process: a fork of a large test process under the sanitizers costs more than a run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.outputFd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, options.outputFd, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, options.outputPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "spawned-errors.txt",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int error = posix_spawn(&pid, BLUEFERN_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly and does not report through errno.
    if (error != 0) throw std::runtime_error("cannot start " BLUEFERN_BINARY);
    return pid;
  }
  pid_t pid = ::fork();
  // Everything below runs in the child, which leaves by _exit so that the test process's exit
  // handlers and buffered output are not run twice.
  if (pid != 0) return pid;
  int errors = ::open("spawned-errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int out = options.outputFd >= 0
                ? options.outputFd
                : ::open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors < 0 || out < 0) ::_exit(125);
  ::dup2(out, 1);
  ::dup2(errors, 2);
  // An ignored signal stays ignored across execv, whereas a handler would be reset.
  for (int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
  if (options.fileSizeLimit > 0) {
    // The limit would cut the error file short too: the program's standard error goes
    // through a pipe to this process, which writes it down unlimited and passes on the
    // program's end as its own.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) ::_exit(125);
    pid_t program = ::fork();
    if (program < 0) ::_exit(125);
    // This middle process must close its write end, or read would never see the end of the pipe
    // after the program exits.
    if (program > 0) {
      ::close(pipeEnds[1]);
      char buffer[4096];
      for (;;) {
        ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (::write(errors, buffer, static_cast<std::size_t>(got)) != got) ::_exit(125);
      }
      // A program killed by signal 9 gives 137 here, and exiting with 137 lets the caller's wait
      // report the same number.
      int status = WaitForProgram(program);
      ::_exit(status < 0 ? 125 : status);
    }
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[1]);
    struct rlimit limit {
      static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)
    };
    // Ignored, the signal leaves the write to fail with EFBIG, as a full disk fails it.
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  ::execv(BLUEFERN_BINARY, argv.data());
  ::_exit(127);
}

int WaitForProgram(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // WEXITSTATUS means something only after a normal exit, so death by signal is tested first.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Time is counted in sleeps of 10 ms: a limit of 25 polls at 0, 10 and 20, then kills after about
// 30.
int WaitForProgramWithin(int pid, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 10) {
    int status = 0;
    pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (got < 0 && errno != EINTR) return -1;
    ::usleep(10'000);
  }
  ::kill(pid, SIGKILL);
  // Reaps the killed child, so no zombie remains and it has ended before the caller looks at its
  // files.
  WaitForProgram(pid);
  return -1;
}

bool AwaitFile(const std::string& path, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 5) {
    if (fs::exists(path)) return true;
    ::usleep(5'000);
  }
  // One last look catches a file that appeared during the final sleep.
  return fs::exists(path);
}

std::string SpawnedErrors() {
  std::vector<std::uint8_t> bytes = ReadBytes("spawned-errors.txt");
  return {bytes.begin(), bytes.end()};
}

}  // namespace bluefern::testing
