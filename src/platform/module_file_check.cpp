#include "platform/module_file_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/files/link_trust.h"

namespace bluefern {
namespace {

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Parent(const std::string& folder) {
  std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string Mode(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

bool WritableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// Why a folder on the way (symbolic links resolved) is not to be trusted, or "".
std::string FolderProblem(const std::string& folder, const struct stat& info) {
  if (!TrustedOwner(info.st_uid)) {
    return "the folder " + folder + " on its way belongs to " + OwnerName(info.st_uid) +
           ", not to you or root";
  }
  // In a sticky folder others may add names but not rename or remove what is not theirs;
  // the next name on the way is checked for its owner in turn.
  if (WritableByOthers(info.st_mode) && (info.st_mode & S_ISVTX) == 0) {
    return "the folder " + folder + " on its way can be written by others (mode " +
           Mode(info.st_mode) + ")";
  }
  return "";
}

// Why a file that starts as an ELF file of this machine's class holds less than its headers
// say it does, or "". Anything else is left to the loader, which refuses it without harm.
std::string ShortnessProblem(int fd, std::uint64_t size) {
  ElfW(Ehdr) header{};
  if (size < sizeof header || ::pread(fd, &header, sizeof header, 0) != sizeof header) return "";
  if (std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) == false ||
      header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) {
    return "";
  }
  std::uint64_t needed = 0;
  if (header.e_shoff != 0) {
    needed = std::max<std::uint64_t>(
        needed, header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize);
  }
  const std::uint64_t headersEnd =
      header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
  needed = std::max(needed, headersEnd);
  if (headersEnd <= size && header.e_phentsize == sizeof(ElfW(Phdr))) {
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const std::size_t bytes = segments.size() * sizeof(ElfW(Phdr));
    if (::pread(fd, segments.data(), bytes, static_cast<off_t>(header.e_phoff)) ==
        static_cast<ssize_t>(bytes)) {
      for (const ElfW(Phdr)& segment : segments) {
        if (segment.p_type == PT_LOAD) {
          needed = std::max<std::uint64_t>(needed, segment.p_offset + segment.p_filesz);
        }
      }
    }
  }
  if (needed <= size) return "";
  return "it is cut short, as by an interrupted install or copy: " + std::to_string(size) +
         " of its " + std::to_string(needed) + " bytes are there";
}

std::string FileProblem(const std::string& file, const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  if (!TrustedOwner(info.st_uid)) {
    return "it belongs to " + OwnerName(info.st_uid) + ", not to you or root";
  }
  if (WritableByOthers(info.st_mode)) {
    return "it can be written by others (mode " + Mode(info.st_mode) + ")";
  }
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";  // the loader says why it cannot be read
  std::string problem = ShortnessProblem(fd, static_cast<std::uint64_t>(info.st_size));
  ::close(fd);
  return problem;
}

}  // namespace

std::string ModuleFileProblem(const std::string& path) {
  std::deque<std::string> rest = Components(path);
  std::string current = "/";
  struct stat info {};
  if (::stat("/", &info) != 0) return "";
  if (std::string problem = FolderProblem("/", info); !problem.empty()) return problem;
  int links = 0;
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      current = Parent(current);  // a folder checked on the way down
      continue;
    }
    const std::string next = Join(current, name);
    if (::lstat(next.c_str(), &info) != 0) return "";  // missing: the loader says so
    if (S_ISLNK(info.st_mode)) {
      // The link lies in a folder checked already; whose it is matters as a file's would.
      if (!TrustedOwner(info.st_uid)) {
        return "the symbolic link " + next + " on its way belongs to " + OwnerName(info.st_uid) +
               ", not to you or root";
      }
      if (++links > kMostLinks) return "its path holds too many symbolic links";
      std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1,
                         '\0');
      ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
      if (length < 0) return "";
      target.resize(static_cast<std::size_t>(length));
      if (target.starts_with('/')) current = "/";
      std::deque<std::string> inner = Components(target);
      rest.insert(rest.begin(), inner.begin(), inner.end());
      continue;
    }
    if (rest.empty()) return FileProblem(next, info);
    if (!S_ISDIR(info.st_mode)) return "";  // the loader says it is not a folder
    if (std::string problem = FolderProblem(next, info); !problem.empty()) return problem;
    current = next;
  }
  return "";
}

}  // namespace bluefern
