#include "numbers/library_number.h"

#include "numbers/number_text.h"

namespace bluefern {
namespace {

using i18n::phonenumbers::PhoneNumberUtil;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where the extension marker starts and where the extension's digits start, longest marker
// first so that "ext." is not read as "ext" followed by a dot.
struct Marker {
  std::size_t at;
  std::size_t digitsAt;
};
std::optional<Marker> FindExtensionMarker(std::string_view text) {
  static constexpr std::string_view kMarkers[] = {";ext=", "ext.", "ext", "x"};
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  for (std::string_view marker : kMarkers) {
    std::size_t at = lower.find(marker);
    if (at != std::string::npos) return Marker{at, at + marker.size()};
  }
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::size_t end = text.find_first_not_of(',', comma);
  return Marker{comma, end == std::string_view::npos ? text.size() : end};
}

struct Written {
  std::string_view main;
  std::string extension;
};

// The number and its extension, each made of the characters it may hold.
std::optional<Written> SplitWritten(std::string_view text) {
  Written written{WithoutOuterBlanks(text), ""};
  if (std::optional<Marker> marker = FindExtensionMarker(written.main)) {
    std::string_view extension = WithoutOuterBlanks(written.main.substr(marker->digitsAt));
    if (extension.empty()) return std::nullopt;
    for (char c : extension) {
      if (!IsDigit(c)) return std::nullopt;
    }
    written.extension = std::string(extension);
    written.main = WithoutOuterBlanks(written.main.substr(0, marker->at));
  }
  bool anyDigit = false;
  for (std::size_t i = 0; i < written.main.size(); ++i) {
    char c = written.main[i];
    anyDigit = anyDigit || IsDigit(c);
    if (!IsDigit(c) && !IsVisualSeparator(c) && !(c == '+' && i == 0)) return std::nullopt;
  }
  if (!anyDigit) return std::nullopt;
  return written;
}

}  // namespace

const PhoneNumberUtil& PhoneLibrary() { return *PhoneNumberUtil::GetInstance(); }

std::optional<ReadNumber> ReadWrittenNumber(std::string_view text, const std::string& regionCode) {
  std::optional<Written> written = SplitWritten(text);
  if (!written) return std::nullopt;
  ReadNumber read;
  // Kept raw input gives the carrier code that some plans (Brazil's) write into a number.
  if (PhoneLibrary().ParseAndKeepRawInput(std::string(written->main), regionCode,
                                          &read.number) != PhoneNumberUtil::NO_PARSING_ERROR) {
    return std::nullopt;
  }
  read.number.clear_extension();
  if (!PhoneLibrary().IsValidNumber(read.number)) return std::nullopt;
  read.extension = written->extension;
  return read;
}

std::string_view WithoutOuterBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

}  // namespace bluefern
