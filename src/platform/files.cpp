/*
 * Does record and text file work on the system's file calls and turns their failures into
 * PlatformFailure. RecordFile converts record numbers to byte offsets, while Files opens the
 * record files and registers them in open_. Close and the destructor take a file out again, so
 * CloseAll finds just those still open. A RecordFile holds a plain pointer to its Files, which
 * must therefore outlive it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/failure.h"

namespace bluefern {

// Reads errno, so nothing that could change it may run between the failed call and this one.
void ThrowSystemFailure(const std::string& operation, const std::string& path) {
  throw PlatformFailure(operation + " " + path + ": " + std::strerror(errno));
}

namespace {

int OpenOrThrow(const std::string& path, int flags) {
  // The mode 0644 matters only when flags contain O_CREAT and the file is new.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemFailure("cannot open", path);
  struct stat info {};
  // open also succeeds on things such as devices, where offsets and lengths would not behave as
  // records need.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set by hand after the close, because a successful fstat leaves no reason in errno for the
    // message.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ThrowSystemFailure("cannot open", path);
  }
  return fd;
}

}  // namespace

RecordFile::RecordFile(Files& owner, const std::string& path, int recordBytes)
    : owner_(&owner), path_(path), recordBytes_(recordBytes) {}

RecordFile::~RecordFile() {
  // A destructor must not throw, so an error from close is dropped here; call Close first to learn
  // of it.
  if (fd_ >= 0) ::close(fd_);
  owner_->open_.erase(this);
}

std::int64_t RecordFile::LengthBytes() const {
  if (fd_ < 0) throw PlatformFailure("file not open: " + path_);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) ThrowSystemFailure("cannot measure", path_);
  return info.st_size;
}

void RecordFile::Read(std::int64_t first, std::span<std::uint8_t> out, std::int64_t count) const {
  if (fd_ < 0) throw PlatformFailure("file not open: " + path_);
  std::size_t want = static_cast<std::size_t>(count * recordBytes_);
  if (first < 1 || out.size() < want) throw PlatformFailure("bad record read in " + path_);
  // Records count from 1: with 128-byte records, record 3 starts at byte 256.
  off_t offset = static_cast<off_t>((first - 1) * recordBytes_);
  std::size_t done = 0;
  // pread may return fewer bytes than asked, so the loop goes on from done. It takes its own
  // offset and leaves the descriptor's position alone.
  while (done < want) {
    ssize_t got = ::pread(fd_, out.data() + done, want - done, offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFailure("cannot read", path_);
    }
    if (got == 0) break;  // past the end: the rest reads as NUL
    done += static_cast<std::size_t>(got);
  }
  // With 256 bytes wanted and 100 found, the last 156 are cleared, so no old buffer contents pass
  // for file data.
  std::memset(out.data() + done, 0, want - done);
}

void RecordFile::Write(std::int64_t first, std::span<const std::uint8_t> in, std::int64_t count) {
  if (fd_ < 0) throw PlatformFailure("file not open: " + path_);
  std::size_t want = static_cast<std::size_t>(count * recordBytes_);
  if (first < 1 || in.size() < want) throw PlatformFailure("bad record write in " + path_);
  off_t offset = static_cast<off_t>((first - 1) * recordBytes_);
  std::size_t done = 0;
  // A short write continues where it stopped, and one interrupted by a signal is repeated.
  while (done < want) {
    ssize_t put = ::pwrite(fd_, in.data() + done, want - done, offset + done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFailure("cannot write", path_);
    }
    done += static_cast<std::size_t>(put);
  }
}

void RecordFile::Sync() {
  if (fd_ < 0) throw PlatformFailure("file not open: " + path_);
  if (::fsync(fd_) != 0) ThrowSystemFailure("cannot flush", path_);
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  // The file counts as closed and leaves open_ before close can fail. A throw below thus cannot
  // lead to a second close of the same descriptor, and CloseAll still makes progress.
  fd_ = -1;
  owner_->open_.erase(this);
  if (::close(fd) != 0 && errno != EINTR) ThrowSystemFailure("cannot close", path_);
}

Files::~Files() = default;

std::unique_ptr<RecordFile> Files::OpenRecords(const std::string& path, int recordBytes) {
  // The object exists before the descriptor, which so has an owner at once. If opening throws, fd_
  // is still -1 and the destructor closes nothing.
  auto file = std::make_unique<RecordFile>(*this, path, recordBytes);
  file->fd_ = OpenOrThrow(path, O_RDWR | O_CREAT);
  open_.insert(file.get());
  return file;
}

std::unique_ptr<RecordFile> Files::CreateRecords(const std::string& path, int recordBytes) {
  auto file = std::make_unique<RecordFile>(*this, path, recordBytes);
  // O_TRUNC empties an existing file in place; it does not make a new one beside it.
  file->fd_ = OpenOrThrow(path, O_RDWR | O_CREAT | O_TRUNC);
  open_.insert(file.get());
  return file;
}

std::vector<std::string> Files::ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowSystemFailure("cannot open", path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // One CR at most is removed, so a line's own trailing CR before the CR LF is kept.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Reaching the end also makes getline fail; only bad() tells a read error from that.
  if (in.bad()) ThrowSystemFailure("cannot read", path);
  return lines;
}

void Files::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  // The whole text is ready before O_TRUNC discards the old contents.
  for (const std::string& line : lines) text += line + "\r\n";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemFailure("cannot create", path);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ThrowSystemFailure("cannot write", path);
    }
    done += static_cast<std::size_t>(put);
  }
  // Some file systems report a delayed write error only at close, so this result counts as part of
  // the write.
  if (::close(fd) != 0) ThrowSystemFailure("cannot write", path);
}

bool Files::Exists(const std::string& path) {
  struct stat info {};
  // Any failure of stat gives false, including a directory that may not be searched or a link
  // whose target is gone.
  return ::stat(path.c_str(), &info) == 0;
}

void Files::Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0) ThrowSystemFailure("cannot delete", path);
}

void Files::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    ThrowSystemFailure("cannot rename", from + " to " + to);
}

void Files::SyncDirectory() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowSystemFailure("cannot open", "the current directory");
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) ThrowSystemFailure("cannot flush", "the current directory");
}

void Files::CloseAll() {
  // Starts again from begin() each time, because Close erases the file from open_ and would
  // invalidate a running iterator. The objects themselves still belong to their callers.
  while (!open_.empty()) {
    RecordFile* file = *open_.begin();
    try {
      file->Close();
    } catch (const PlatformFailure&) {
      // Closing is part of failure recovery: the handle is gone whatever close said.
    }
  }
}

}  // namespace bluefern
