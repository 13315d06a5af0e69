/*
 * Reaches the disk through POSIX descriptors on behalf of a Files object, which counts operations
 * at a gate and can make a chosen one fail as if the system had refused it. Record files map
 * numbered records to byte offsets and register with their owner, so that one call can close those
 * still open. Whole-file writes go through a Replacement: a scratch file is created beside the
 * target, filled, flushed, closed, renamed over it, and then the directory is flushed, in that
 * order. Locks use flock on a descriptor that a FileLock keeps open. Failures leave as
 * PlatformFailure with text taken from errno, so errno must survive from the failing call to the
 * throw.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/failure.h"
#include "platform/files/descriptors.h"
#include "platform/files/directory_names.h"

namespace bluefern {

// Reads errno at the moment it is called, so callers that clean up first save the error and put it
// back before calling.
void ThrowSystemFailure(const std::string& operation, const std::string& path) {
  throw PlatformFailure(operation + " " + path + ": " + std::strerror(errno));
}

// abort() runs no destructors: a scratch file under construction stays on disk, while the kernel
// closes descriptors and so drops locks.
void ProgrammingError(const std::string& what) {
  std::cerr << "bluefern: programming error: " << what << "\n";
  std::abort();
}

namespace {

// Works on the text of the path alone: "a/b" gives "a", "/a" gives "/", and a bare "a" gives ".".
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Leaves "." out of the result, so for "book" and "new" it gives "new", not "./new"; for
// "data/book" it gives "data/new".
std::string InDirectoryOf(const std::string& path, const std::string& name) {
  std::string directory = DirectoryOf(path);
  return directory == "." ? name : directory + "/" + name;
}

// Writes all of bytes at offset; throws naming the path on failure.
void WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset,
              const std::string& path) {
  std::size_t done = 0;
  // pwrite may take fewer bytes than asked, so each round goes on from done: at offset 256 with
  // 100 bytes written, the next round starts at 356. A signal before any byte was written is
  // simply retried.
  while (done < size) {
    ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFailure("cannot write", path);
    }
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace

// Takes over fd, which the destructor or Close() closes. The owner keeps this object's address in
// open_, so the object must not move, and the owner must outlive it because the destructor still
// uses owner_.
RecordFile::RecordFile(Files& owner, std::string path, int recordBytes, int fd,
                       std::string readOnly)
    : owner_(&owner),
      path_(std::move(path)),
      recordBytes_(recordBytes),
      fd_(fd),
      readOnly_(std::move(readOnly)) {
  owner_->open_.insert(this);
}

// After Close() fd_ is -1 and the entry is already gone, so both steps do nothing. A close error
// is dropped here; call Close() to learn of one.
RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
  owner_->open_.erase(this);
}

// Only the lower bound of the record number is checked: a read past the end yields NULs and a
// write there extends the file. The buffer may be larger than needed, and a count of 0 passes.
void RecordFile::CheckUse(std::int64_t first, std::size_t have, std::int64_t count) const {
  if (fd_ < 0) ProgrammingError("record file used after closing: " + path_);
  if (first < 1 || count < 0 || have < static_cast<std::size_t>(count * recordBytes_)) {
    ProgrammingError("record " + std::to_string(first) + " out of range in " + path_);
  }
}

// Asks the system each time and keeps no length, so growth or shortening by another program shows
// at the next call.
std::int64_t RecordFile::LengthBytes() const {
  if (fd_ < 0) ProgrammingError("record file used after closing: " + path_);
  owner_->Pass(Files::Step::kMeasure, path_);
  struct stat info {};
  if (::fstat(fd_, &info) != 0) ThrowSystemFailure("cannot measure", path_);
  return info.st_size;
}

// With 128-byte records and a file of 300 bytes, record 3 starts at offset 256: pread gets 44
// bytes, the next call gets 0, and the remaining 84 bytes are cleared. pread leaves the
// descriptor's position alone, so calls don't depend on each other's order.
void RecordFile::Read(std::int64_t first, std::span<std::uint8_t> out, std::int64_t count) const {
  CheckUse(first, out.size(), count);
  owner_->Pass(Files::Step::kRead, path_);
  std::size_t want = static_cast<std::size_t>(count * recordBytes_);
  off_t offset = static_cast<off_t>((first - 1) * recordBytes_);
  std::size_t done = 0;
  while (done < want) {
    ssize_t got = ::pread(fd_, out.data() + done, want - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowSystemFailure("cannot read", path_);
    }
    if (got == 0) break;  // past the end: the rest reads as NUL
    done += static_cast<std::size_t>(got);
  }
  std::memset(out.data() + done, 0, want - done);
}

// When the gate injects a failure, the bytes it still allows go to disk first and the error is
// thrown afterwards, which imitates a disk that fills up in the middle of a write.
void RecordFile::Write(std::int64_t first, std::span<const std::uint8_t> in, std::int64_t count) {
  CheckUse(first, in.size(), count);
  std::size_t want = static_cast<std::size_t>(count * recordBytes_);
  int error = 0;
  std::size_t now = owner_->GateWrite(path_, want, error);
  off_t offset = static_cast<off_t>((first - 1) * recordBytes_);
  WriteAll(fd_, in.data(), now, offset, path_);
  if (error != 0) {
    // Restores the injected error after WriteAll, whose system calls may have changed errno.
    errno = error;
    ThrowSystemFailure("cannot write", path_);
  }
}

// LengthBytes() also serves as the check that the file is open, and it passes the gate itself, so
// one view counts as two operations: a measure and a read.
std::unique_ptr<FileView> RecordFile::View(std::size_t bytes) const {
  const std::int64_t length = LengthBytes();
  owner_->Pass(Files::Step::kRead, path_);
  return std::make_unique<FileView>(*owner_, path_, fd_, length, bytes);
}

void RecordFile::Sync() {
  if (fd_ < 0) ProgrammingError("record file used after closing: " + path_);
  owner_->Pass(Files::Step::kFlush, path_);
  if (::fsync(fd_) != 0) ThrowSystemFailure("cannot flush", path_);
}

// The object is marked closed and taken out of open_ before anything can throw. CloseAll() relies
// on this: its loop ends only because each call removes an entry, even when closing fails.
void RecordFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  owner_->open_.erase(this);
  int error = owner_->Gate(Files::Step::kClose, path_);
  // The descriptor is closed even when the gate injected an error, so a simulated failure leaks
  // nothing. EINTR is not treated as a failure and the close is not repeated, since the number may
  // already belong to another file.
  if (::close(fd) != 0 && errno != EINTR) error = errno;
  if (error != 0) {
    errno = error;
    ThrowSystemFailure("cannot close", path_);
  }
}

Replacement::Replacement(Files& files, std::string scratchPath, std::string targetPath,
                         std::unique_ptr<RecordFile> file)
    : files_(files),
      scratchPath_(std::move(scratchPath)),
      targetPath_(std::move(targetPath)),
      file_(std::move(file)) {}

Replacement::~Replacement() {
  if (committed_) return;
  // Closes the scratch file before its name is removed.
  file_.reset();
  // The old file is untouched; only the half-built new one goes.
  try {
    // Both calls pass the gate: an injected fault can make Exists() answer false or Delete()
    // throw. The throw must be caught, because an exception leaving a destructor ends the program.
    if (files_.Exists(scratchPath_)) files_.Delete(scratchPath_);
  } catch (const PlatformFailure&) {
    // Left behind; the next start removes it.
  }
}

// Up to the rename, a throw leaves committed_ false, so the destructor removes the scratch file
// and the target keeps its old contents.
void Replacement::Commit() {
  // Looks at the views of all files made through this Files, not just those of the target, since
  // nothing records which view the new contents were copied from.
  for (const FileView* view : files_.views_) {
    if (!view->Intact()) {
      throw PlatformFailure(view->Path() +
                            " was shortened by another program, or could not be "
                            "read, while it was being rewritten; it is left as it was: make sure "
                            "no other program writes to it and try again");
    }
  }
  // The new contents must be on the disk before the name points at them.
  file_->Sync();
  // Closing before the rename lets an error from close stop the replacement while the old file
  // still has its name.
  file_->Close();
  files_.Rename(scratchPath_, targetPath_);
  // Set before the directory flush: if that flush throws, the new file is already in place and the
  // scratch name no longer exists, so the destructor has nothing to undo.
  committed_ = true;
  files_.SyncDirectoryOf(targetPath_);
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

Files::~Files() = default;

namespace {

// What the failure of each step says, before the path.
const char* Failing(FileOperation::Step step) {
  using Step = FileOperation::Step;
  // There is no default case, so a compiler that checks switches over enums can point out a step
  // without a message. The return after the switch serves values outside the enumerators.
  switch (step) {
    case Step::kOpen:
      return "cannot open";
    case Step::kCreate:
      return "cannot create";
    case Step::kLook:
      return "cannot look for";
    case Step::kMeasure:
      return "cannot measure";
    case Step::kRead:
      return "cannot read";
    case Step::kWrite:
      return "cannot write";
    case Step::kFlush:
    case Step::kFlushDirectory:
    case Step::kFlushFileSystem:
      return "cannot flush";
    case Step::kClose:
      return "cannot close";
    case Step::kRename:
      return "cannot rename";
    case Step::kDelete:
      return "cannot delete";
    case Step::kLock:
      return "cannot lock";
    case Step::kMakeDirectory:
      return "cannot make the folder";
    case Step::kList:
      return "cannot list";
  }
  return "cannot use";
}

}  // namespace

// Counting and logging come before the fault check, so a failing operation is recorded too. With
// at = 3 only the third operation fails; with persistent set, the third and all later ones do.
int Files::Gate(Step step, const std::string& path, const std::string& target) {
  ++operations_;
  if (keepLog_) log_.push_back({step, path, target});
  if (fault_.at == 0) return 0;
  if (!fault_.path.empty()) {
    // Compares the text of path exactly, so another spelling of the same file doesn't match. A
    // rename is matched by its old name, not by target.
    if (path != fault_.path) return 0;
    ++pathOperations_;
    bool fails = pathOperations_ == fault_.at || (fault_.persistent && pathOperations_ > fault_.at);
    return fails ? fault_.error : 0;
  }
  // operations_ runs from the construction of the Files object and InjectFault() doesn't restart
  // it, so without a path `at` is a position in that whole run. pathOperations_ does start again
  // at 0.
  bool fails = operations_ == fault_.at || (fault_.persistent && operations_ > fault_.at);
  return fails ? fault_.error : 0;
}

// For want = 128 and a fault with shortWrite, returns 64 and sets error; the caller writes those
// bytes and then fails. Without shortWrite it returns 0.
std::size_t Files::GateWrite(const std::string& path, std::size_t want, int& error) {
  error = Gate(Step::kWrite, path);
  if (error == 0) return want;
  return fault_.shortWrite ? want / 2 : 0;
}

// Puts the injected error in errno, so the message reads just like that of a real failure of the
// same step.
void Files::Pass(Step step, const std::string& path, const std::string& target) {
  int error = Gate(step, path, target);
  if (error != 0) {
    errno = error;
    ThrowSystemFailure(Failing(step), target.empty() ? path : path + " to " + target);
  }
}

std::unique_ptr<RecordFile> Files::OpenRecords(const std::string& path, int recordBytes) {
  Pass(Step::kOpen, path);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  std::string readOnly;
  // These errors mean that writing is refused, not that the file is unreadable, so a second open
  // asks for reading alone. Other errors go straight to the throw below.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    const int refused = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readOnly = std::strerror(refused);
    // If the second open fails too, the first error is the one to report: for a missing file in a
    // folder without write permission the second says only that there is no such file, while the
    // first says why it couldn't be made.
    errno = refused;
  }
  if (fd < 0) ThrowSystemFailure("cannot open", path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    // info was zeroed, so when fstat itself failed this gives EINVAL; a folder that the read-only
    // open let through gives EISDIR.
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ThrowSystemFailure("cannot open", path);
  }
  return std::make_unique<RecordFile>(*this, path, recordBytes, fd, readOnly);
}

// Passes the gate twice, as a delete and as a create. A name that is already free is fine for the
// delete, but one that reappears before the open makes O_EXCL fail instead of opening what stands
// there.
int Files::CreateScratch(const std::string& path, int access) {
  Pass(Step::kDelete, path);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowSystemFailure("cannot delete", path);
  Pass(Step::kCreate, path);
  int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemFailure("cannot create", path);
  return fd;
}

std::unique_ptr<Replacement> Files::Replace(const std::string& target,
                                            const std::string& scratchName, int recordBytes) {
  // Links are followed first, so the rename replaces the file a link leads to and the link itself
  // stays. The scratch file lands in the same directory, hence normally on the same file system,
  // which rename needs.
  const std::string finalPath = Resolve(target);
  const std::string scratchPath = ScratchPathFor(target, scratchName);
  int fd = CreateScratch(scratchPath, O_RDWR);
  auto file = std::make_unique<RecordFile>(*this, scratchPath, recordBytes, fd);
  // Made before the mode is copied, so that a failure below destroys it and thereby removes the
  // scratch file.
  auto replacement = std::make_unique<Replacement>(*this, scratchPath, finalPath, std::move(file));
  struct stat old {};
  if (::stat(finalPath.c_str(), &old) == 0) {
    // A private phone book stays private, and keeps its owner and group where the program
    // may set them (only root may give a file away; a group the user is in is allowed).
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // An owner of -1 means "leave as it is", so this second try changes the group alone.
      if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Not allowed: the new file stays the user's, as any file the user writes.
      }
    }
    // Comes after fchown because a change of owner can clear the set-user-ID and set-group-ID
    // bits. The mask drops the file type: 0100600 becomes 0600.
    if (::fchmod(fd, old.st_mode & 07777) != 0) ThrowSystemFailure("cannot set mode", scratchPath);
  }
  return replacement;
}

// "a\r\nb\rc" gives a, b and c: the pair CR LF is removed as one end, the lone CR as another, and
// c is taken whole because no end follows. "a\n" gives one line, since the text is then empty, but
// "a\n\n" gives a and an empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
  }
  return lines;
}

// The type is checked on the open descriptor, so it describes the very file that is read, whatever
// happens to the name meanwhile. The size is checked before memory is reserved, and the limit is
// passed on to the reading as well, because the file can grow after fstat.
std::string Files::ReadWhole(const std::string& path, std::size_t most) {
  Pass(Step::kRead, path);
  // Without blocking: a FIFO that nobody writes to would otherwise hold the open for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowSystemFailure("cannot open", path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    CloseQuietly(fd);
    ThrowSystemFailure("cannot measure", path);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw PlatformFailure(path + " is not a regular file (" +
                          (S_ISFIFO(info.st_mode)  ? "a FIFO"
                           : S_ISDIR(info.st_mode) ? "a folder"
                                                   : "a device or socket") +
                          "), so it is not read: save what it holds to a file first");
  }
  if (static_cast<std::uint64_t>(info.st_size) > most) {
    ::close(fd);
    throw PlatformFailure(path + " holds " + std::to_string(info.st_size) +
                          " bytes, more than the " + std::to_string(most) +
                          " that such a file can hold, so it is not read");
  }
  std::string text;
  // Room for the whole file at once: a growing string would hold up to three times its size
  // while it moves.
  if (info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
  if (!ReadToEndAndClose(fd, text, most, path)) {
    throw PlatformFailure(path + " grew past the " + std::to_string(most) +
                          " bytes that such a file can hold while it was read");
  }
  return text;
}

std::vector<std::string> Files::ReadLines(const std::string& path) {
  return SplitLines(ReadWhole(path));
}

// With records of one byte, record 1 is the first byte and the count equals the length. Empty
// bytes skip the write but are still committed, leaving an empty file. A throw before Commit()
// finishes the rename leaves the old file in place.
void Files::WriteWhole(const std::string& path, std::string_view bytes,
                       const std::string& scratchName) {
  std::unique_ptr<Replacement> replacement = Replace(path, scratchName, 1);
  if (!bytes.empty()) {
    replacement->File().Write(
        1, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        static_cast<std::int64_t>(bytes.size()));
  }
  replacement->Commit();
}

// Builds the whole text in memory first. Every line gets an end, the last included, so trailing
// empty lines survive a later ReadLines(). A CR or LF inside a line would come back as a line
// break.
void Files::WriteLines(const std::string& path, const std::vector<std::string>& lines,
                       const std::string& scratchName) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteWhole(path, text, scratchName);
}

void Files::AppendText(const std::string& path, std::string_view text) {
  Pass(Step::kOpen, path);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemFailure("cannot open", path);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseQuietly(fd);
    errno = EINVAL;
    ThrowSystemFailure("cannot append to", path);
  }
  int error = 0;
  std::size_t want = GateWrite(path, text.size(), error);
  // Called once and never resumed: a second write could land behind a line that another program
  // appended in between.
  ssize_t wrote = error == 0 ? ::write(fd, text.data(), want) : -1;
  if (error == 0 && wrote < 0) error = errno;
  // A short write sets no errno, so ENOSPC stands in for it. The bytes already appended stay in
  // the file.
  if (error == 0 && static_cast<std::size_t>(wrote) != text.size()) error = ENOSPC;
  if (error != 0) {
    CloseQuietly(fd);
    errno = error;
    ThrowSystemFailure("cannot write", path);
  }
  error = Gate(Step::kClose, path);
  if (::close(fd) != 0 && errno != EINTR) error = errno;
  if (error != 0) {
    errno = error;
    ThrowSystemFailure("cannot close", path);
  }
}

// A failed look, injected or real, reads as "no file"; use IsFileOrFail() where that difference
// matters.
bool Files::IsFile(const std::string& path) {
  struct stat info {};
  return Gate(Step::kLook, path) == 0 && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Files::IsFileOrFail(const std::string& path) {
  Pass(Step::kLook, path);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
  // Only these two errors prove that the path names nothing: the name is missing, or a part before
  // it is not a folder.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  ThrowSystemFailure("cannot look for", path);
}

// lstat doesn't follow links, so a link to a missing file counts as existing. That suits the
// clean-up in Replacement, because unlink removes the link itself.
bool Files::Exists(const std::string& path) {
  struct stat info {};
  return Gate(Step::kLook, path) == 0 && ::lstat(path.c_str(), &info) == 0;
}

bool Files::IsDirectory(const std::string& path) {
  struct stat info {};
  return Gate(Step::kLook, path) == 0 && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Files::MakeDirectory(const std::string& path) {
  Pass(Step::kMakeDirectory, path);
  // Making the folder first and looking only on EEXIST also copes with another program making it
  // at the same moment. Something other than a folder under that name is still a failure.
  if (::mkdir(path.c_str(), 0755) != 0 && !(errno == EEXIST && IsDirectory(path))) {
    ThrowSystemFailure("cannot make the folder", path);
  }
}

std::vector<std::string> Files::ListDirectory(const std::string& path) {
  Pass(Step::kList, path);
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) ThrowSystemFailure("cannot list", path);
  return SortedNames(dir, path);
}

void Files::Delete(const std::string& path) {
  Pass(Step::kDelete, path);
  if (::unlink(path.c_str()) != 0) ThrowSystemFailure("cannot delete", path);
}

// Follows links at the last part of the path only; the kernel follows those in the folders before
// it. A link to a missing file resolves to the missing path, so a replacement creates the file
// there.
std::string Files::Resolve(const std::string& path) {
  std::string current = path;
  // As the kernel does, give up on a chain of links that long: it loops.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    // Some file systems report size 0 for a link, hence the fallback of 4096. readlink adds no NUL
    // and returns the length, to which the string is then cut.
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length < 0) return current;
    link.resize(static_cast<std::size_t>(length));
    // A relative link counts from the folder that holds it: "data/book" linking to "v2/book" leads
    // to "data/v2/book".
    current = link.starts_with('/') ? link : InDirectoryOf(current, link);
  }
  return current;
}

std::string Files::ScratchPathFor(const std::string& target, const std::string& scratchName) {
  return InDirectoryOf(Resolve(target), scratchName);
}

// rename swaps the name in one step, so a program opening the target finds either the old file or
// the new one.
void Files::Rename(const std::string& from, const std::string& to) {
  Pass(Step::kRename, from, to);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    ThrowSystemFailure("cannot rename", from + " to " + to);
  }
}

// Flushing a file doesn't guarantee that its directory entry is on disk, so after a rename the
// directory needs an fsync of its own.
void Files::SyncDirectoryOf(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  Pass(Step::kFlushDirectory, directory);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowSystemFailure("cannot open", directory);
  int rc = ::fsync(fd);
  // The message below is built from errno after this call, so CloseQuietly must leave errno as
  // fsync set it.
  CloseQuietly(fd);
  if (rc != 0) ThrowSystemFailure("cannot flush", directory);
}

namespace {

// Locks the open fd (LOCK_EX or LOCK_SH) without waiting. Throws PlatformFailure naming the
// holder's process number, where the lock file tells it, when another process holds it;
// fd is closed then.
void TakeLock(int fd, int how, const std::string& lockPath, const std::string& what) {
  // Without waiting, a lock held elsewhere shows as EWOULDBLOCK; other errors mean that locking
  // itself failed. The error is saved at once because the pread that follows can change errno.
  if (::flock(fd, how | LOCK_NB) != 0) {
    int error = errno;
    char holder[32] = {};
    ssize_t got = ::pread(fd, holder, sizeof holder - 1, 0);
    CloseQuietly(fd);
    if (error != EWOULDBLOCK) {
      errno = error;
      ThrowSystemFailure("cannot lock " + what + ": cannot lock", lockPath);
    }
    std::string pid = got > 0 ? std::string(holder, static_cast<std::size_t>(got)) : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    // "4711\n" becomes "4711" and passes. Empty or other contents fall back to "another program",
    // as when the holder has not yet written its number. Fewer than 10 digits means at most
    // 999999999, which fits a 32-bit pid_t. The kill below sends no signal with 0; EPERM still
    // proves that the process exists.
    bool known =
        !pid.empty() && pid.size() < 10 && pid.find_first_not_of("0123456789") == std::string::npos;
    // A reader's shared lock leaves the number of the last program that wrote the file,
    // which may have ended long ago.
    known = known && (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno == EPERM);
    throw PlatformFailure(what + " is in use by " +
                          (known ? "process " + pid : std::string("another program")) + " (lock " +
                          lockPath + ")");
  }
}

}  // namespace

std::unique_ptr<FileLock> Files::LockExclusive(const std::string& lockPath,
                                               const std::string& what) {
  Pass(Step::kLock, lockPath);
  // Opened without O_TRUNC, because emptying the file before the lock is held would erase the
  // number of the current holder.
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EROFS || errno == EACCES)) return LockShared(lockPath, what);
  if (fd < 0) ThrowSystemFailure("cannot lock " + what + ": cannot open", lockPath);
  TakeLock(fd, LOCK_EX, lockPath, what);
  std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, since a shorter number would leave the tail of a longer one: "99\n" over
  // "12345\n" would read "99\n45\n". If emptying fails, the number is not written but the lock
  // still holds.
  if (::ftruncate(fd, 0) == 0) {
    WriteAll(fd, reinterpret_cast<const std::uint8_t*>(pid.data()), pid.size(), 0, lockPath);
  }
  return std::make_unique<FileLock>(fd);
}

// LockExclusive() also ends here when it may not write the lock file. That path passes the gate
// twice, both times as a lock step.
std::unique_ptr<FileLock> Files::LockShared(const std::string& lockPath, const std::string& what) {
  Pass(Step::kLock, lockPath);
  std::string locked = lockPath;
  int fd = ::open(locked.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // The locked file itself is opened without O_NOFOLLOW, so it may be a symbolic link, unlike
    // the lock file.
    locked = what;
    fd = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    // Neither is there, and no program can make them where this one cannot: nothing to keep
    // off (opening the file then says why it cannot be made).
    if (fd < 0 && errno == ENOENT) return std::make_unique<FileLock>(-1);
  }
  if (fd < 0) ThrowSystemFailure("cannot lock " + what + ": cannot open", locked);
  TakeLock(fd, LOCK_SH, lockPath, what);
  // The descriptor must stay open as long as the lock is wanted; FileLock closes it when
  // destroyed. The FileLock with -1 returned above holds nothing and closes nothing.
  return std::make_unique<FileLock>(fd);
}

void Files::CloseAll() {
  while (!open_.empty()) {
    // Takes the first entry afresh each round, because Close() erases it from the set and would
    // leave an iterator to it invalid. The RecordFile objects stay with their owners, merely
    // closed.
    RecordFile* file = *open_.begin();
    try {
      file->Close();
    } catch (const PlatformFailure&) {
      // Closing is part of failure recovery: the handle is gone whatever close said.
    }
  }
}

}  // namespace bluefern
