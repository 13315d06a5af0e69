/*
 * Carries out one sync, export or import of the phone book without a screen and turns the outcome
 * into an exit status and lines on err. RunExchange takes the lock, opens the book and picks the
 * work, a sync before an export before an import. Folders go through SyncReport in one of three
 * directions, single files through ExportPhoneBook or ImportFiles. Failures not handled beside the
 * work that raised them are caught at the end of RunExchange.
 */
#include "main/exchange_command.h"

#include "exchange/charset.h"
#include "exchange/exchange.h"
#include "exchange/sync.h"
#include "main/program_files.h"
#include "platform/failure.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "store/phone_book.h"

namespace bluefern {
namespace {

// The scratch name an export is written under, beside the file it becomes.
constexpr const char* kExportScratch = "bluefern-export.tmp";

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char above 127 can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Entries(RecordNumber n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

enum class Target { kVCard, kCsv, kVdir };

// The tests run from special to general. A folder is recognised before the extension is looked at,
// so an existing folder named "old.vcf" is a vdir, not a vCard file. Case does not matter in an
// extension: "BOOK.VCF" is a vCard. Any other name gives nullopt, which Export answers with status
// 2.
std::optional<Target> TargetOfName(Files& files, const std::string& path) {
  if (path == "-") return Target::kCsv;
  if (path.ends_with('/') || files.IsDirectory(path)) return Target::kVdir;
  std::string name = Lower(path);
  if (name.ends_with(".vcf") || name.ends_with(".vcard")) return Target::kVCard;
  if (name.ends_with(".csv")) return Target::kCsv;
  return std::nullopt;
}

// A stop signal does not cut an import or an export off halfway: it ends the program once
// the work is done. Says so, so that the user knows the work was not lost.
void NoteLateStop(std::ostream& err, const char* work) {
  if (StopRequested()) {
    err << "bluefern: " << StopSignalName() << " came while the " << work
        << " ran; it was finished first\n";
  }
}

void Report(const SyncResult& result, const std::string& folder, std::ostream& err) {
  for (const std::string& note : result.notes) err << "bluefern: " << note << "\n";
  err << "bluefern: " << result.Summary(folder) << "\n";
}

// Runs one folder sync and reports it; a refusal becomes status 1 here, while a PlatformFailure
// passes through to RunExchange.
int SyncReport(Files& files, PhoneBook& book, const ExchangeRequest& request,
               const std::string& folder, SyncDirection direction, std::ostream& err) {
  SyncRequest sync;
  sync.folder = folder;
  sync.direction = direction;
  sync.forceDelete = request.forceDelete;
  sync.region = request.region;
  sync.version = request.version;
  try {
    Report(SyncFolder(files, book, sync), folder, err);
  } catch (const SyncRefused& refused) {
    err << "bluefern: " << refused.what() << "\n";
    return 1;
  }
  return 0;
}

constexpr const char* kExportAdvice = "the export would replace it: export to another file";

int Export(Files& files, PhoneBook& book, const ExchangeRequest& request, std::ostream& err) {
  const std::string& path = *request.exportPath;
  std::optional<Target> target = TargetOfName(files, path);
  if (!target) {
    err << "bluefern: --export needs a file ending in .vcf or .csv, a folder (DIR/) for one "
           ".vcf file per entry, or - for CSV on standard output\n";
    return 2;
  }
  if (*target == Target::kVdir) {
    // An export to a folder is a one-way sync, which is why forceDelete has a meaning for it.
    int status = SyncReport(files, book, request, path, SyncDirection::kToFolder, err);
    if (status == 0) NoteLateStop(err, "export");
    return status;
  }
  // Checked before the export is made, and the file again right before it is replaced.
  const OwnFiles own = ProgramFiles(files);
  try {
    if (path == "-") {
      own.RefuseStandardOutput(kExportAdvice);
    } else {
      own.RefusePath(path, path, kExportAdvice);
    }
  } catch (const PlatformFailure& failure) {
    err << "bluefern: --export refused: " << failure.what() << "\n";
    // Refused before any work, the name counts as a wrong command line, status 2; the same refusal
    // just before the file is replaced gives 1.
    return 2;
  }
  ExchangeFormat format = *target == Target::kCsv ? ExchangeFormat::kCsv : ExchangeFormat::kVCard;
  ExportResult result = ExportPhoneBook(files, book, format, request.version);
  if (path == "-") {
    std::size_t written = WriteStandardOutput(result.text);
    // A short count is taken as a stop signal that ended the write. It is told with the bytes that
    // got out, and counts as done, without the usual summary.
    if (written < result.text.size()) {
      err << "bluefern: export to standard output stopped by " << StopSignalName() << " after "
          << written << " of " << result.text.size() << " bytes\n";
      return 0;
    }
  } else {
    try {
      own.RefusePath(path, path, kExportAdvice);
      files.WriteWhole(path, result.text, kExportScratch);
    } catch (const PlatformFailure& failure) {
      err << "bluefern: cannot export to " << path << ": " << failure.what() << "\n";
      return 1;
    }
  }
  err << "bluefern: exported " << Entries(result.written)
      << (path == "-" ? "" : " to " + path) << "; skipped " << result.skipped << " empty\n";
  NoteLateStop(err, "export");
  return 0;
}

}  // namespace

int RunExchange(const ExchangeRequest& request, std::ostream& err) {
  Files files;
  try {
    // Declared before the book, so the lock is released after the book is destroyed.
    std::unique_ptr<FileLock> lock = LockPhoneBook(files);
    PhoneBook book(files);
    book.SetNoteSink([&err](const std::string& note) { err << "bluefern: " << note << "\n"; });
    if (request.syncPath) {
      RefuseScratchFolder(files);
      int status = SyncReport(files, book, request, *request.syncPath, SyncDirection::kBoth, err);
      if (status == 0) NoteLateStop(err, "sync");
      return status;
    }
    if (request.exportPath) return Export(files, book, request, err);
    RefuseScratchFolder(files);
    // Files are appended in one rewrite, then each folder is taken in as a one-way sync.
    std::vector<std::string> plain, folders;
    for (const std::string& path : request.importPaths) {
      (path.ends_with('/') || files.IsDirectory(path) ? folders : plain).push_back(path);
    }
    // With folders alone the file import is left out, so no summary of an empty import is printed:
    // "a.vcf d/" does both, "d/" only the folder. With no paths at all it still runs and reports.
    if (!plain.empty() || folders.empty()) {
      ImportResult result = ImportFiles(files, book, plain, request.region);
      for (const std::string& note : result.notes) err << "bluefern: " << note << "\n";
      err << "bluefern: " << result.Summary() << "\n";
    }
    for (const std::string& folder : folders) {
      int status = SyncReport(files, book, request, folder, SyncDirection::kFromFolder, err);
      // The first folder that is refused ends the import; files and folders taken in before it are
      // not undone here.
      if (status != 0) return status;
    }
    NoteLateStop(err, "import");
    return 0;
  } catch (const NotAnExchangeFile& error) {
    err << "bluefern: " << error.what() << "\n";
    return 2;
  } catch (const PlatformFailure& failure) {
    // It names a file of the command line, which a glob may have found: one line, whatever
    // the name holds.
    err << "bluefern: " << ShownName(failure.what()) << "\n";
    return 1;
  }
}

}  // namespace bluefern
