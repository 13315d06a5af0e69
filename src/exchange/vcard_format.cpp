#include "exchange/vcard_format.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "exchange/charset.h"

namespace bluefern {
namespace {

using namespace field;

// Backslash escapes of a text value; component separators (";") are escaped too.
std::string Escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// Folds a content line at 75 bytes, never inside a UTF-8 sequence, and ends it.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t room = 75;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = 74;  // the leading blank counts
  }
  out.append(line);
  out += "\r\n";
}

// The words of a number's type that the import writes at the start of Comment (from a card's
// TEL, a CSV column's name or a label), and the TEL type each stands for: itself where the
// version has it, a near one ("mobile" is a cell) or none, where the card keeps the word in
// a label.
struct TypeWord {
  const char* word;
  const char* type3;  // the TYPE of version 3.0, "" for none
  const char* type4;  // of version 4.0
};

constexpr TypeWord kTypeWords[] = {
    {"home", "home", "home"},     {"work", "work", "work"},       {"cell", "cell", "cell"},
    {"fax", "fax", "fax"},        {"pager", "pager", "pager"},    {"video", "video", "video"},
    {"msg", "msg", ""},           {"bbs", "bbs", ""},             {"modem", "modem", ""},
    {"car", "car", ""},           {"isdn", "isdn", ""},           {"pcs", "pcs", ""},
    {"text", "", "text"},         {"textphone", "", "textphone"}, {"mobile", "cell", "cell"},
    {"iphone", "cell", "cell"},   {"business", "work", "work"},   {"office", "work", "work"},
    {"tty", "", "textphone"},     {"tdd", "", "textphone"},       {"main", "", ""},
    {"other", "", ""},            {"callback", "", ""},           {"telex", "", "text"},
    {"radio", "", ""},            {"primary", "", ""},            {"company", "", ""},
    {"assistant's", "", ""},      {"assistant", "", ""},
};

// How a TEL carries a type of number: its TYPE values, and the label that says it word for
// word where they do not (the way Apple's programs write a label of their own).
struct TelType {
  std::vector<std::string> types;
  std::string label;
};

// The type that the Comment's first part names, when it is one the import writes: words of
// kTypeWords (and numbers, "home 2") with single blanks between them.
std::optional<TelType> TelTypeOf(std::string_view part, VCardVersion version) {
  TelType tel;
  bool exact = true, anyWord = false;
  std::size_t from = 0;
  while (from <= part.size()) {
    std::size_t blank = std::min(part.find(' ', from), part.size());
    std::string_view word = part.substr(from, blank - from);
    from = blank + 1;
    if (word.empty()) return std::nullopt;
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      exact = false;
      continue;
    }
    const TypeWord* known = nullptr;
    for (const TypeWord& one : kTypeWords) {
      if (word == one.word) known = &one;
    }
    if (known == nullptr) return std::nullopt;
    anyWord = true;
    std::string type = version == VCardVersion::k4 ? known->type4 : known->type3;
    exact = exact && type == word;
    if (!type.empty() && std::find(tel.types.begin(), tel.types.end(), type) == tel.types.end()) {
      tel.types.push_back(type);
    } else if (!type.empty()) {
      exact = false;  // "cell mobile": the label keeps both
    }
  }
  if (!anyWord) return std::nullopt;
  if (!exact) tel.label = std::string(part);
  return tel;
}

// What a card shows for an entry: its name; for a nameless one the first of its number,
// Comment and address, which the import does not take for a name (it repeats a value).
std::string ShownNameOf(const EntryValues& v) {
  std::string full = v[kFirstName - 1];
  if (!full.empty() && !v[kLastName - 1].empty()) full += ' ';
  full += v[kLastName - 1];
  if (!full.empty()) return full;
  for (int k : {kPhone, kComment, kAddress1, kAddress2, kCity, kState, kZip, kCountry}) {
    if (!v[k - 1].empty()) return v[k - 1];
  }
  return full;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string VCardOf(const EntryValues& v, const std::string& uid, VCardVersion version) {
  bool four = version == VCardVersion::k4;
  auto field = [&](int k) -> const std::string& { return v[k - 1]; };
  std::string out = "BEGIN:VCARD\r\n";
  out += four ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
  out += std::string("PRODID:") + kProdId + "\r\n";
  out += (four ? "UID:urn:uuid:" : "UID:") + uid + "\r\n";
  AppendFolded(out, "FN:" + Escaped(ShownNameOf(v)));
  AppendFolded(out, "N:" + Escaped(field(kLastName)) + ";" + Escaped(field(kFirstName)) + ";;;");
  bool hasAddress = false;
  for (int k : {kAddress1, kAddress2, kCity, kState, kZip, kCountry}) {
    hasAddress = hasAddress || !field(k).empty();
  }
  if (hasAddress) {
    AppendFolded(out, std::string(four ? "ADR;TYPE=home:;" : "ADR;TYPE=HOME:;") +
                          Escaped(field(kAddress2)) + ";" + Escaped(field(kAddress1)) + ";" +
                          Escaped(field(kCity)) + ";" + Escaped(field(kState)) + ";" +
                          Escaped(field(kZip)) + ";" + Escaped(field(kCountry)));
  }
  std::string note = field(kComment);
  if (!field(kPhone).empty()) {
    // The type of number that starts Comment goes with the number, and Comment's rest into
    // NOTE, so that an import puts them together again.
    std::size_t end = std::min(note.find("; "), note.size());
    std::optional<TelType> type = TelTypeOf(std::string_view(note).substr(0, end), version);
    std::string tel = four ? "TEL;VALUE=text;TYPE=" : "TEL;TYPE=";
    if (type && !type->label.empty()) tel = "item1." + tel;
    if (!type || type->types.empty()) {
      tel += four ? "voice" : "VOICE";
    } else {
      for (std::size_t i = 0; i < type->types.size(); ++i) {
        tel += (i > 0 ? "," : "") + (four ? type->types[i] : Upper(type->types[i]));
      }
    }
    AppendFolded(out, tel + ":" + Escaped(field(kPhone)));
    if (type && !type->label.empty()) AppendFolded(out, "item1.X-ABLabel:" + Escaped(type->label));
    if (type) note.erase(0, end == note.size() ? end : end + 2);
  }
  if (!note.empty()) AppendFolded(out, "NOTE:" + Escaped(note));
  out += "END:VCARD\r\n";
  return out;
}

}  // namespace bluefern

namespace bluefern {

std::string VCardEscaped(std::string_view value) { return Escaped(value); }

void AppendVCardLine(std::string& out, std::string_view line) { AppendFolded(out, line); }

}  // namespace bluefern
