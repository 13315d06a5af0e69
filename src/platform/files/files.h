// Files: record files of fixed-size records numbered from 1, text files of CR LF lines, the
// crash-safe replacement of a whole file, an exclusive lock, and the file-system operations
// (existence, delete).
//
// Every file operation passes through one gate in this object (open, measure, read, write,
// flush, close, rename, delete, directory flush, lock, text read and write), where a test can
// make the k-th operation fail with a chosen error, or a write come up short. Every failure
// throws PlatformFailure. Files keeps a table of the record files it opened so that CloseAll()
// can close them all, as the failure trap and the commands that work on files by themselves
// need.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/files/file_view.h"

namespace bluefern {

class Files;

// One open file of fixed-size records. Record n (from 1) occupies bytes (n - 1) * size to
// n * size - 1. Closing is idempotent; using a closed file, or a record number below 1, is a
// programming error.
class RecordFile {
 public:
  // readOnly: opened for reading alone, since the file or its file system may not be written.
  RecordFile(Files& owner, std::string path, int recordBytes, int fd, std::string readOnly = "");
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Why the file is open for reading alone ("Permission denied"), or "" when it may be written.
  const std::string& ReadOnly() const { return readOnly_; }
  const std::string& Path() const { return path_; }
  std::int64_t LengthBytes() const;

  // Reads count records from record first on into out (count * size bytes); bytes beyond the
  // end of the file read as NUL.
  void Read(std::int64_t first, std::span<std::uint8_t> out, std::int64_t count = 1) const;
  // Writes count records from record first on.
  void Write(std::int64_t first, std::span<const std::uint8_t> in, std::int64_t count = 1);
  // A read-only view of the file's first `bytes` bytes as it stands, past its end NULs
  // (see FileView); it stays usable after the file is closed.
  std::unique_ptr<FileView> View(std::size_t bytes) const;
  // Forces the file's contents to the disk.
  void Sync();
  void Close();

 private:
  friend class Files;
  void CheckUse(std::int64_t first, std::size_t have, std::int64_t count) const;

  Files* owner_;
  std::string path_;
  int recordBytes_;
  int fd_;
  std::string readOnly_;
};

// A new file being written to replace a whole file in one atomic step. Nothing of the old
// file changes until Commit: the new one is built under a scratch name in the old one's
// directory, with its mode, owner and group, then flushed, renamed over it and the directory
// flushed; so the file is always either all old or all new. Commit fails, leaving the old
// file, while a FileView made through the same Files has lost a page: the new contents may
// have been copied from it. Destroyed without Commit, the scratch file is removed.
class Replacement {
 public:
  Replacement(Files& files, std::string scratchPath, std::string targetPath,
              std::unique_ptr<RecordFile> file);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  RecordFile& File() { return *file_; }
  void Commit();

 private:
  Files& files_;
  std::string scratchPath_;
  std::string targetPath_;  // the file the name finally leads to, symbolic links followed
  std::unique_ptr<RecordFile> file_;
  bool committed_ = false;
};

// An exclusive lock held until the object is destroyed.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// One file operation as the gate saw it, for the tests that check the order in which a
// replacement reaches the disk (its writes, then their flush, the rename, the directory's
// flush).
struct FileOperation {
  enum class Step {
    kOpen,
    kCreate,
    kLook,
    kMeasure,
    kRead,
    kWrite,
    kFlush,
    kClose,
    kRename,
    kDelete,
    kFlushDirectory,
    kFlushFileSystem,
    kLock,
    kMakeDirectory,
    kList
  };
  Step step;
  std::string path;    // the file; the directory for kFlushDirectory, kFlushFileSystem,
                       // kMakeDirectory and kList; the old name for kRename
  std::string target;  // the new name, for kRename
  bool operator==(const FileOperation&) const = default;
};

// Where the gate makes an operation fail. Operations are counted from 1.
struct FileFault {
  std::int64_t at = 0;      // the first operation that fails; 0: none
  int error = 0;            // the errno it fails with: ENOSPC, EIO, EACCES, EXDEV, ...
  bool persistent = false;  // every operation from `at` on fails, not only that one
  bool shortWrite = false;  // a write that fails first puts half its bytes on disk
  // When set, only operations on this path fail, and `at` counts those alone: a scratch
  // file that cannot be made while the rest works.
  std::string path{};
};

// The lines of a text, without their line ends: CR LF, LF or CR alone, as editors on every
// system write them. A UTF-8 byte-order mark at the start is skipped; a last line without a
// line end counts when it holds anything.
std::vector<std::string> SplitLines(std::string_view text);

class Files {
 public:
  Files() = default;
  virtual ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Opens path for record reading and writing, creating it empty when missing. A path that
  // is not a regular file (a directory, a device) fails. A file that is there but may not be
  // written (its mode, a read-only mount) is opened for reading alone: see ReadOnly().
  std::unique_ptr<RecordFile> OpenRecords(const std::string& path, int recordBytes);
  // Starts the replacement of target (following symbolic links to the file they name) with
  // a new, empty record file named scratchName in that file's directory. An old file of the
  // scratch name is removed first.
  std::unique_ptr<Replacement> Replace(const std::string& target, const std::string& scratchName,
                                       int recordBytes);

  // Lines of a text file, as SplitLines finds them.
  std::vector<std::string> ReadLines(const std::string& path);
  // Every byte of a regular file, as it stands. Opened without blocking; a FIFO, a device or
  // a folder, and a file of more than most bytes, are refused with a message.
  std::string ReadWhole(const std::string& path, std::size_t most = kMostWholeBytes);
  // A file larger than this is read by nothing the program reads whole.
  static constexpr std::size_t kMostWholeBytes = std::size_t{256} << 20;
  // Replaces the file with the bytes in one atomic step (through scratchName, as Replace does).
  void WriteWhole(const std::string& path, std::string_view bytes, const std::string& scratchName);
  // Replaces the file with the lines, each ended by CR LF, in one atomic step (through
  // scratchName, as Replace does).
  void WriteLines(const std::string& path, const std::vector<std::string>& lines,
                  const std::string& scratchName);

  // Adds text at the end of the file (made, mode 0644, when missing) in one write with
  // O_APPEND, so that two programs appending at once never write over each other's lines;
  // a write that fails or comes up short, and a file that is no regular file, throw.
  void AppendText(const std::string& path, std::string_view text);

  // True for a regular file (following symbolic links); a directory is not a file.
  bool IsFile(const std::string& path);
  // The same, but a test that itself fails (an I/O error, a folder that may not be searched)
  // throws PlatformFailure instead of reading as "no file": for a reader that would put
  // defaults in place of a file it could not see.
  bool IsFileOrFail(const std::string& path);
  bool Exists(const std::string& path);
  // True for a directory (following symbolic links).
  bool IsDirectory(const std::string& path);
  // Makes the directory path (its parent must exist); one that is there already is fine.
  void MakeDirectory(const std::string& path);
  // The names in a directory (without "." and ".."), in byte order.
  std::vector<std::string> ListDirectory(const std::string& path);

  void Delete(const std::string& path);
  // Forces the entries of the directory that holds path (names made, removed, renamed) to
  // the disk.
  void SyncDirectoryOf(const std::string& path);
  // The path that path finally leads to once symbolic links are followed; path itself when
  // it is none (or does not exist).
  std::string Resolve(const std::string& path);
  // Where Replace(target, scratchName, ...) builds its new file: scratchName in the directory
  // of the file that target finally leads to.
  std::string ScratchPathFor(const std::string& target, const std::string& scratchName);

  // Takes an exclusive lock on lockPath (created when missing) and writes this process's
  // number into it. Throws PlatformFailure naming the holder's process number, where the file
  // tells it, when another process holds the lock. Where the folder cannot take a lock file
  // (a read-only mount, a folder the user may not write to), nothing there can be changed
  // either, and a shared lock is taken instead (LockShared). what is the locked file's path.
  std::unique_ptr<FileLock> LockExclusive(const std::string& lockPath, const std::string& what);
  // A shared lock: on lockPath when there is such a file, which keeps off a program holding
  // it exclusively, else on the file what itself (none when neither is there). Throws
  // PlatformFailure as LockExclusive does.
  std::unique_ptr<FileLock> LockShared(const std::string& lockPath, const std::string& what);

  // Keeps bytes that would otherwise be lost in a new file beside path, named path and
  // suffix (".2", ".3" ... after it when that name is taken, never replacing a file), with
  // path's mode, written whole and flushed to the disk. Returns the name it got.
  std::string KeepBeside(const std::string& path, const std::string& suffix,
                         std::span<const std::uint8_t> bytes);

  // Closes every record file opened through this object that is still open.
  void CloseAll();

  // True the first time it is asked about note: for what the program says once a run about
  // its files, whichever of its parts comes upon it first.
  bool FirstTime(const std::string& note) { return noted_.insert(note).second; }

  // Fault injection for tests: the gate counts every operation and fails as fault says.
  void InjectFault(const FileFault& fault) {
    fault_ = fault;
    pathOperations_ = 0;
  }
  std::int64_t Operations() const { return operations_; }
  // For tests: from now on every operation the gate sees is also kept in Log(), in order.
  void KeepLog() { keepLog_ = true; }
  const std::vector<FileOperation>& Log() const { return log_; }

 private:
  friend class RecordFile;
  friend class Replacement;
  friend class Folder;
  friend class FileView;
  using Step = FileOperation::Step;

  // Counts (and logs) one operation. Returns 0 to go on, or the errno it is to fail with.
  int Gate(Step step, const std::string& path, const std::string& target = "");
  // As Gate, for a write of want bytes: the bytes to write now, and an errno that follows
  // them (0 none).
  std::size_t GateWrite(const std::string& path, std::size_t want, int& error);
  // Gate, then throws PlatformFailure naming the operation when it is to fail.
  void Pass(Step step, const std::string& path, const std::string& target = "");

  void Rename(const std::string& from, const std::string& to);
  // A scratch file made afresh at path, never opened through whatever stands under its name:
  // what is there is deleted, then the file created (O_EXCL, no link followed), opened with
  // access (O_RDWR or O_WRONLY). Returns its descriptor.
  int CreateScratch(const std::string& path, int access);

  std::set<RecordFile*> open_;
  std::set<const FileView*> views_;
  std::set<std::string> noted_;
  FileFault fault_;
  std::int64_t operations_ = 0;
  std::int64_t pathOperations_ = 0;  // those on fault_.path
  bool keepLog_ = false;
  std::vector<FileOperation> log_;
};

}  // namespace bluefern
