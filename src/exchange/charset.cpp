#include "exchange/charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "platform/text/charset_converter.h"
#include "platform/text/cp437.h"
#include "platform/display/font_data.h"
#include "platform/text/latin_letters.h"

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

bool HasLatinBase(char32_t c) {
  return c >= kLatinBaseFirst && c < kLatinBaseFirst + kLatinBase.size() &&
         kLatinBase[c - kLatinBaseFirst] != '?';
}

// The closest code page 437 text for a character it has no code for: its base letter, its
// plain ASCII form ("fi" for the ligature, "'" for a typographic apostrophe), or "?".
std::string Nearest(char32_t c) {
  if (HasLatinBase(c)) return std::string(1, kLatinBase[c - kLatinBaseFirst]);
  std::string one;
  AppendUtf8(one, c);
  std::string ascii = InAsciiLetters(one);
  bool plain = !ascii.empty() && ascii != one;
  for (char a : ascii) plain = plain && a > 32 && a < 127;
  if (plain) return ascii;
  static CharsetConverter transliterate("CP437//TRANSLIT", "UTF-8");
  std::string out;
  if (!transliterate.Convert(one, out, "?") || out.empty() || out.find('?') != std::string::npos) {
    return "?";
  }
  return out;
}

// A malformed byte, as the decoding marks it: U+FFFF, which no text holds.
constexpr char32_t kMalformed = 0xFFFF;

std::u32string Decoded(std::string_view utf8) {
  // iconv decodes, so that malformed input is found the same way as by other programs.
  static CharsetConverter toUtf32("UTF-32LE", "UTF-8");
  std::string wide;
  toUtf32.Convert(utf8, wide, std::string("\xFF\xFF\0\0", 4));
  std::u32string out;
  out.reserve(wide.size() / 4);
  for (std::size_t i = 0; i + 4 <= wide.size(); i += 4) {
    out += static_cast<char32_t>(static_cast<unsigned char>(wide[i]) |
                                 static_cast<unsigned char>(wide[i + 1]) << 8 |
                                 static_cast<unsigned char>(wide[i + 2]) << 16 |
                                 static_cast<char32_t>(static_cast<unsigned char>(wide[i + 3]))
                                     << 24);
  }
  return out;
}

bool IsWordBreak(char32_t c) { return c <= 32 || c == 127; }

// A letter of another script that code page 437 lacks (the transliterator writes it in
// Latin letters; a sign or a dash it leaves as it is): its word goes to Latin letters whole.
bool OfAnotherScript(char32_t c, const Cp437Tables& tables) {
  if (c < 128 || c == kMalformed || HasLatinBase(c) || tables.codes.contains(c)) return false;
  std::string one;
  AppendUtf8(one, c);
  return InLatinLetters(one) != one;
}

// Length of the well-formed UTF-8 sequence at text[at] (1 for ASCII); 0 when there is none.
std::size_t SequenceAt(std::string_view text, std::size_t at) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  unsigned char second = static_cast<unsigned char>(text[at + 1]);
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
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
  TextChanges seen;
  // Plain ASCII, most of what an import reads, is code page 437 already.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string out(utf8);
    for (char& c : out) {
      if (c < 32 || c == 127) {
        if (c != '\t' && c != '\r' && c != '\n') ++seen.controls;
        c = ' ';
      }
    }
    if (changes != nullptr) *changes = seen;
    return out;
  }
  const std::u32string text = Decoded(utf8);
  const Cp437Tables& tables = Tables();
  std::string out;
  out.reserve(text.size());
  auto put = [&](char32_t c) {
    if (c < 32 || c == 127) {
      if (c != '\t' && c != '\r' && c != '\n') ++seen.controls;
      out += ' ';
    } else if (c < 127) {
      out += static_cast<char>(c);
    } else if (auto found = tables.codes.find(c); found != tables.codes.end()) {
      out += found->second;
    } else {
      std::string nearest = c == kMalformed ? "?" : Nearest(c);
      if (nearest == "?") ++seen.lost;
      out += nearest;
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    if (IsWordBreak(text[i])) {
      put(text[i++]);
      continue;
    }
    std::size_t end = i;
    bool foreign = false;
    while (end < text.size() && !IsWordBreak(text[end])) {
      foreign = foreign || OfAnotherScript(text[end], tables);
      ++end;
    }
    std::u32string word = text.substr(i, end - i);
    i = end;
    if (foreign) {
      std::string written;
      for (char32_t c : word) AppendUtf8(written, c);
      std::u32string latin = Decoded(InLatinLetters(written));
      if (latin != word) {
        ++seen.transliterated;
        word = std::move(latin);
      }
    }
    for (char32_t c : word) put(c);
  }
  if (changes != nullptr) *changes = seen;
  return out;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = SequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8OrWindows1252(std::string_view bytes) {
  // The upper half of the code page, from iconv, made once.
  static const std::array<std::string, 128> upper = [] {
    std::array<std::string, 128> table;
    CharsetConverter fromWindows("UTF-8", "WINDOWS-1252");
    for (std::size_t i = 0; i < table.size(); ++i) {
      std::string one(1, static_cast<char>(128 + i)), utf8;
      bool known = fromWindows.Convert(one, utf8, "?") && !utf8.empty();
      table[i] = known ? std::move(utf8) : std::string(1, '?');
    }
    return table;
  }();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = SequenceAt(bytes, at);
    if (length == 0) {
      out += upper[static_cast<unsigned char>(bytes[at]) - 128];
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string ShownName(std::string_view name) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t at = 0; at < name.size();) {
    std::size_t length = SequenceAt(name, at);
    unsigned char c = static_cast<unsigned char>(name[at]);
    // U+0080 to U+009F, which a terminal may read as controls.
    bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(name[at + 1]) < 0xA0;
    if (length == 0 || c1 || c < 32 || c == 127) {
      std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i) {
        unsigned char b = static_cast<unsigned char>(name[at + i]);
        shown += "\\x";
        shown += kHex[b >> 4];
        shown += kHex[b & 15];
      }
      at += bytes;
    } else {
      shown.append(name.substr(at, length));
      at += length;
    }
  }
  return shown;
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

std::string_view TrimBlanksAndTabs(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace bluefern
