// A whole file seen in memory as it stands, read-only: its pages are the page cache's own,
// mapped rather than copied, so that taking in a 9 MB phone book costs no fresh memory and
// none of the page faults that filling fresh memory costs.
//
// A mapped file can lose pages under the reader: another program shortens it, or a network
// file system fails a read. Where that would end the program with SIGBUS, the page instead
// reads as NULs from then on and the view is no longer Intact(); and a Replacement does not
// commit while a view made through the same Files has lost a page (Replacement::Commit), so
// a new file built from what the view showed never takes the old one's name.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bluefern {

class Files;

class FileView {
 public:
  // Maps the first `bytes` bytes of the open file fd of that path and length; past its end
  // the view reads NULs. Made by RecordFile::View.
  FileView(Files& owner, std::string path, int fd, std::int64_t fileBytes, std::size_t bytes);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  std::span<const std::uint8_t> Bytes() const { return {start_, size_}; }
  const std::string& Path() const { return path_; }
  // False once a page of the view could not be read from the file.
  bool Intact() const;

 private:
  Files& owner_;
  std::string path_;
  const std::uint8_t* start_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // size_ rounded up to whole pages
  int guard_ = -1;          // its place in the table that the SIGBUS handler reads
};

}  // namespace bluefern
