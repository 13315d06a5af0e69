// Any bytes as VEDIROZ.DAT: opening, reading every page and shortening must hold the file's
// rules (the count rounds the length, pages never overrun, the shortened file is whole
// records) and must never crash.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files/files.h"
#include "store/phone_book.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "phone book fuzz: %s\n", what);
    std::abort();
  }
}

std::int64_t SizeOf(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 ? info.st_size : -1;
}

// One scratch folder for the whole run; the current one stays, for libFuzzer's corpus paths.
const std::string& Scratch() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/bluefern-fuzz-XXXXXX";
    Check(::mkdtemp(pattern) != nullptr, "no scratch folder");
    return std::string(pattern);
  }();
  static const bool tidied = [] {
    // libFuzzer ends with exit(), which runs this: the folder goes with the run.
    std::atexit([] {
      const std::string& at = Scratch();
      ::unlink((at + "/" + bluefern::kPhoneBookName).c_str());
      ::unlink((at + "/" + bluefern::kScratchName).c_str());
      ::unlink((at + "/" + bluefern::kPhoneBookName + ".lock").c_str());
      ::rmdir(at.c_str());
    });
    return true;
  }();
  (void)tidied;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bluefern;
  const std::string path = Scratch() + "/" + kPhoneBookName;
  const std::string scratch = Scratch() + "/" + kScratchName;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size), "cannot set up");
  ::close(fd);
  ::unlink(scratch.c_str());

  Files files;
  PhoneBook book(files, path);
  RecordNumber top = 0;
  book.OpenPhoneBook(top);
  const RecordNumber count = book.RecordCount();
  // The length over 272, to the nearest whole number, halves to even: the floating-point
  // rounding of the default mode, worked out apart from the program's own counting.
  const auto counted =
      static_cast<RecordNumber>(std::nearbyint(static_cast<double>(size) / kRecordBytes));
  Check(count == (counted == 0 ? 1 : counted), "count is not the rounded length");
  Check(top == (count > 14 ? count - 14 : 1), "top is not the last page");
  for (RecordNumber first = 1; first <= count; first += kPageRows) {
    RecordNumber pageCount = -1;
    book.LoadPage(first, pageCount);
    Check(pageCount == (count - first + 1 < kPageRows ? count - first + 1 : kPageRows),
          "page count");
  }
  const std::int64_t opened = SizeOf(path.c_str());
  book.TruncatePhoneBook();
  Check(!book.IsOpen(), "shortening leaves the phone book open");
  const std::int64_t whole = std::int64_t{count} * kRecordBytes;
  Check(SizeOf(path.c_str()) == (opened > whole ? whole : opened), "shortened length");
  Check(SizeOf(scratch.c_str()) < 0, "temp.tmp left behind");
  return 0;
}
