// Files in the current directory: record files of fixed-size records numbered from 1, text
// files of CR LF lines, and the file-system operations (existence, delete, atomic rename).
//
// Every failure throws PlatformFailure. Files keeps a table of the record files it opened so
// that CloseAll() can close them all, as the failure trap and the commands that work on files
// by themselves need. Its file-system operations are virtual so that tests can inject faults.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace bluefern {

class Files;

// One open file of fixed-size records. Record n (from 1) occupies bytes (n - 1) * size to
// n * size - 1. Closing is idempotent; a closed file throws on use.
class RecordFile {
 public:
  RecordFile(Files& owner, const std::string& path, int recordBytes);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t LengthBytes() const;

  // Reads count records from record first on into out (count * size bytes); bytes beyond the
  // end of the file read as NUL.
  void Read(std::int64_t first, std::span<std::uint8_t> out, std::int64_t count = 1) const;
  // Writes count records from record first on.
  void Write(std::int64_t first, std::span<const std::uint8_t> in, std::int64_t count = 1);
  // Forces the file's contents to the disk.
  void Sync();
  void Close();

 private:
  friend class Files;
  Files* owner_;
  std::string path_;
  int recordBytes_;
  int fd_ = -1;
};

class Files {
 public:
  virtual ~Files();

  // Opens path for record reading and writing, creating it empty when missing.
  std::unique_ptr<RecordFile> OpenRecords(const std::string& path, int recordBytes);
  // Opens path as a new, empty record file, replacing any file of that name.
  std::unique_ptr<RecordFile> CreateRecords(const std::string& path, int recordBytes);

  // Lines of a text file, without their line ends (CR LF, or a lone LF).
  std::vector<std::string> ReadLines(const std::string& path);
  // Writes the lines, each ended by CR LF, replacing the file.
  void WriteLines(const std::string& path, const std::vector<std::string>& lines);

  virtual bool Exists(const std::string& path);
  virtual void Delete(const std::string& path);
  // Gives from the name to; an existing file named to is replaced in the same atomic step.
  virtual void Rename(const std::string& from, const std::string& to);
  // Forces the directory's entries (names made, removed, renamed) to the disk.
  virtual void SyncDirectory();

  // Closes every record file opened through this object that is still open.
  void CloseAll();

 private:
  friend class RecordFile;
  std::set<RecordFile*> open_;
};

}  // namespace bluefern
