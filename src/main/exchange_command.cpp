#include "main/exchange_command.h"

#include "exchange/exchange.h"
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
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<ExchangeFormat> FormatOfName(const std::string& path) {
  if (path == "-") return ExchangeFormat::kCsv;
  std::string name = Lower(path);
  if (name.ends_with(".vcf") || name.ends_with(".vcard")) return ExchangeFormat::kVCard;
  if (name.ends_with(".csv")) return ExchangeFormat::kCsv;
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

constexpr const char* kExportAdvice = "the export would replace it: export to another file";

int Export(Files& files, PhoneBook& book, const ExchangeRequest& request, std::ostream& err) {
  const std::string& path = *request.exportPath;
  std::optional<ExchangeFormat> format = FormatOfName(path);
  if (!format) {
    err << "bluefern: --export needs a file ending in .vcf or .csv, or - for CSV on standard "
           "output\n";
    return 2;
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
    return 2;
  }
  ExportResult result = ExportPhoneBook(files, book, *format, request.version);
  if (path == "-") {
    std::size_t written = WriteStandardOutput(result.text);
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
  err << "bluefern: exported " << result.written << (result.written == 1 ? " entry" : " entries")
      << (path == "-" ? "" : " to " + path) << "; skipped " << result.skipped << " empty\n";
  NoteLateStop(err, "export");
  return 0;
}

}  // namespace

int RunExchange(const ExchangeRequest& request, std::ostream& out, std::ostream& err) {
  Files files;
  try {
    std::unique_ptr<FileLock> lock = LockPhoneBook(files);
    PhoneBook book(files);
    if (request.exportPath) return Export(files, book, request, err);
    ImportResult result = ImportFiles(files, book, request.importPaths);
    for (const std::string& note : result.notes) err << "bluefern: " << note << "\n";
    out << result.Summary() << "\n";
    NoteLateStop(err, "import");
    return 0;
  } catch (const NotAnExchangeFile& error) {
    err << "bluefern: " << error.what() << "\n";
    return 2;
  } catch (const PlatformFailure& failure) {
    err << "bluefern: " << failure.what() << "\n";
    return 1;
  }
}

}  // namespace bluefern
