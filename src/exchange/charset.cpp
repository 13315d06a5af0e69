#include "exchange/charset.h"

#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/text/charset_converter.h"
#include "platform/text/cp437.h"
#include "platform/display/font_data.h"

namespace bluefern {
namespace {

// Base letters of U+00C0 to U+017F, for the accented letters code page 437 has no code for.
constexpr std::string_view kLatinBase =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char32_t kLatinBaseFirst = 0xC0;

// Both directions of code page 437, made once: the upper half from iconv, the pictures of
// the low codes from the screen font's own table.
struct Cp437Tables {
  std::string utf8[256];
  std::unordered_map<char32_t, char> codes;

  Cp437Tables() {
    CharsetConverter toUtf32("UTF-32LE", "CP437");
    for (int code = 0; code < 256; ++code) {
      char32_t c = kCp437Unicode[code];
      if (code >= 128) {
        std::string one(1, static_cast<char>(code)), wide;
        if (toUtf32.Convert(one, wide, "") && wide.size() == 4) {
          c = static_cast<unsigned char>(wide[0]) | static_cast<unsigned char>(wide[1]) << 8 |
              static_cast<unsigned char>(wide[2]) << 16 |
              static_cast<char32_t>(static_cast<unsigned char>(wide[3])) << 24;
        }
      }
      if (code == 0) c = U' ';
      AppendUtf8(utf8[code], c);
      if (code != 0) codes.try_emplace(c, static_cast<char>(code));
    }
  }
};

const Cp437Tables& Tables() {
  static const Cp437Tables tables;
  return tables;
}

// The closest code page 437 text for a character it has no code for.
std::string Nearest(char32_t c) {
  if (c >= kLatinBaseFirst && c < kLatinBaseFirst + kLatinBase.size()) {
    char base = kLatinBase[c - kLatinBaseFirst];
    if (base != '?') return std::string(1, base);
  }
  static CharsetConverter transliterate("CP437//TRANSLIT", "UTF-8");
  std::string one, out;
  AppendUtf8(one, c);
  if (!transliterate.Convert(one, out, "?") || out.empty() || out.find('?') != std::string::npos) {
    return "?";
  }
  return out;
}

}  // namespace

std::string Utf8FromCp437(std::string_view cp437) {
  const Cp437Tables& tables = Tables();
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) out += tables.utf8[static_cast<unsigned char>(c)];
  return out;
}

std::string Cp437FromUtf8(std::string_view utf8, TextChanges* changes) {
  // iconv decodes, so that malformed input is found the same way as by other programs.
  static CharsetConverter toUtf32("UTF-32LE", "UTF-8");
  std::string wide;
  // A malformed byte comes out as U+FFFF, which no text holds, so that it can be counted.
  toUtf32.Convert(utf8, wide, std::string("\xFF\xFF\0\0", 4));
  TextChanges seen;
  const Cp437Tables& tables = Tables();
  std::string out;
  out.reserve(wide.size() / 4);
  for (std::size_t i = 0; i + 4 <= wide.size(); i += 4) {
    char32_t c = static_cast<unsigned char>(wide[i]) |
                 static_cast<unsigned char>(wide[i + 1]) << 8 |
                 static_cast<unsigned char>(wide[i + 2]) << 16 |
                 static_cast<char32_t>(static_cast<unsigned char>(wide[i + 3])) << 24;
    if (c < 32 || c == 127) {
      if (c != '\t' && c != '\r' && c != '\n') ++seen.controls;
      out += ' ';
    } else if (c < 127) {
      out += static_cast<char>(c);
    } else if (auto found = tables.codes.find(c); found != tables.codes.end()) {
      out += found->second;
    } else {
      std::string nearest = c == 0xFFFF ? "?" : Nearest(c);
      if (nearest == "?") ++seen.lost;
      out += nearest;
    }
  }
  if (changes != nullptr) *changes = seen;
  return out;
}

std::string Utf8FromCharset(std::string_view text, const std::string& charset) {
  std::string upper;
  for (char c : charset) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.empty() || upper == "UTF-8" || upper == "UTF8" || upper == "US-ASCII") {
    return std::string(text);
  }
  CharsetConverter convert("UTF-8", upper.c_str());
  std::string out;
  if (!convert.Convert(text, out, "?")) return std::string(text);
  return out;
}

std::optional<std::string> Utf8FromUtf16(std::string_view text) {
  if (!text.starts_with("\xFF\xFE") && !text.starts_with("\xFE\xFF")) return std::nullopt;
  // The order named, so that a broken sequence, after which iconv starts afresh, cannot
  // change it.
  static CharsetConverter fromLittle("UTF-8", "UTF-16LE"), fromBig("UTF-8", "UTF-16BE");
  CharsetConverter& from = text[0] == '\xFF' ? fromLittle : fromBig;
  std::string out;
  from.Convert(text.substr(2), out, "?");
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace bluefern
