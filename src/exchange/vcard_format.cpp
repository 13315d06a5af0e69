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

}  // namespace

std::string VCardOf(const EntryValues& v, const std::string& uid, VCardVersion version) {
  bool four = version == VCardVersion::k4;
  auto field = [&](int k) -> const std::string& { return v[k - 1]; };
  std::string out = "BEGIN:VCARD\r\n";
  out += four ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
  out += std::string("PRODID:") + kProdId + "\r\n";
  out += (four ? "UID:urn:uuid:" : "UID:") + uid + "\r\n";
  std::string full = field(kFirstName);
  if (!full.empty() && !field(kLastName).empty()) full += ' ';
  full += field(kLastName);
  AppendFolded(out, "FN:" + Escaped(full));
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
  if (!field(kPhone).empty()) {
    AppendFolded(out, std::string(four ? "TEL;VALUE=text;TYPE=voice:" : "TEL;TYPE=VOICE:") +
                          Escaped(field(kPhone)));
  }
  if (!field(kComment).empty()) AppendFolded(out, "NOTE:" + Escaped(field(kComment)));
  out += "END:VCARD\r\n";
  return out;
}

}  // namespace bluefern

namespace bluefern {

std::string VCardEscaped(std::string_view value) { return Escaped(value); }

void AppendVCardLine(std::string& out, std::string_view line) { AppendFolded(out, line); }

}  // namespace bluefern
