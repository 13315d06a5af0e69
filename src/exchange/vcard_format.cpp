#include "exchange/vcard_format.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "exchange/charset.h"

namespace bluefern {
namespace {

constexpr int kFirstName = 1, kLastName = 2, kAddress1 = 3, kAddress2 = 4, kCity = 5, kState = 6,
              kZip = 7, kPhone = 8, kCountry = 9, kComment = 10;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

// ---- Writing ----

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

// ---- Reading ----

struct Property {
  std::string name;                // upper case, group removed
  std::vector<std::string> types;  // lower case
  bool pref = false;
  bool quotedPrintable = false;
  std::string charset;
  std::string value;  // raw, still escaped
};

bool IsQuotedPrintableLine(std::string_view line) {
  std::size_t colon = line.find(':');
  return Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Physical lines joined into content lines: a line starting with a blank or tab continues
// the one before, and so does the line after a quoted-printable value that ends with "=".
std::vector<std::string> ContentLines(std::string_view text) {
  std::vector<std::string> lines;
  bool softBreak = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (softBreak && !lines.empty()) {
      lines.back().pop_back();  // the "=" of the soft break
      lines.back().append(line);
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back().append(line.substr(1));
    } else {
      lines.emplace_back(line);
    }
    softBreak = !lines.empty() && !lines.back().empty() && lines.back().back() == '=' &&
                IsQuotedPrintableLine(lines.back());
  }
  return lines;
}

void AddParameter(Property& property, std::string_view parameter) {
  std::size_t equals = parameter.find('=');
  std::string name = Upper(Trimmed(parameter.substr(0, equals)));
  std::string value =
      equals == std::string_view::npos ? std::string() : std::string(parameter.substr(equals + 1));
  if (equals == std::string_view::npos) {
    // Version 2.1 lets a bare word stand for its type or encoding.
    value = name;
    name = name == "QUOTED-PRINTABLE" || name == "BASE64" || name == "8BIT" ? "ENCODING" : "TYPE";
  }
  std::erase(value, '"');
  if (name == "TYPE") {
    std::size_t from = 0;
    while (from <= value.size()) {
      std::size_t comma = value.find(',', from);
      std::string type = Lower(Trimmed(std::string_view(value).substr(from, comma - from)));
      if (type == "pref") property.pref = true;
      if (!type.empty()) property.types.push_back(type);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  } else if (name == "PREF") {
    property.pref = true;
  } else if (name == "ENCODING") {
    if (Upper(value) == "QUOTED-PRINTABLE") property.quotedPrintable = true;
  } else if (name == "CHARSET") {
    property.charset = value;
  }
}

// One content line; nothing for a line without a colon.
std::optional<Property> ParseLine(std::string_view line) {
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  property.value = std::string(line.substr(colon + 1));
  std::string_view head = line.substr(0, colon);
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  quoted = false;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      parts.push_back(head.substr(from, i - from));
      from = i + 1;
    }
  }
  std::string_view name = parts[0];
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = Upper(Trimmed(name));
  for (std::size_t i = 1; i < parts.size(); ++i) AddParameter(property, parts[i]);
  return property;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodedQuotedPrintable(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size() + 0 && HexDigit(value[i + 1]) >= 0 &&
        HexDigit(value[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// The value's components (split at unescaped ";"), each unescaped; a line break inside a
// value becomes a blank, since every field is one line, unless keepBreaks.
std::vector<std::string> Components(const Property& property, bool keepBreaks = false) {
  std::string value =
      property.quotedPrintable ? DecodedQuotedPrintable(property.value) : property.value;
  value = Utf8FromCharset(value, property.charset);
  std::vector<std::string> components(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      if (next == 'n' || next == 'N') {
        components.back() += keepBreaks ? '\n' : ' ';
      } else {
        components.back() += next;
      }
    } else if (c == ';') {
      components.emplace_back();
    } else if (c == '\r' || c == '\n') {
      if (c == '\n' || i + 1 >= value.size() || value[i + 1] != '\n') {
        components.back() += keepBreaks ? '\n' : ' ';
      }
    } else {
      components.back() += c;
    }
  }
  return components;
}

std::string Component(const std::vector<std::string>& components, std::size_t i) {
  return i < components.size() ? std::string(Trimmed(components[i])) : std::string();
}

bool HasType(const Property& property, std::string_view type) {
  return std::find(property.types.begin(), property.types.end(), type) != property.types.end();
}

// The property of that name to use: the first whose rank is highest, rank 0 never.
const Property* Best(const std::vector<Property>& card, std::string_view name,
                     int (*rank)(const Property&)) {
  const Property* best = nullptr;
  int bestRank = 0;
  for (const Property& property : card) {
    if (property.name != name) continue;
    int r = rank(property);
    if (r > bestRank) {
      best = &property;
      bestRank = r;
    }
  }
  return best;
}

int AddressRank(const Property& adr) { return HasType(adr, "home") || adr.pref ? 2 : 1; }

// A number is for talking unless its types say fax, pager and the like.
int PhoneRank(const Property& tel) {
  bool voice = HasType(tel, "voice") || HasType(tel, "cell");
  if (!voice) {
    voice = true;
    for (const char* other : {"fax", "pager", "modem", "bbs", "msg", "video", "textphone"}) {
      voice = voice && !HasType(tel, other);
    }
  }
  return voice ? (tel.pref ? 3 : 2) : 1;
}

int FirstRank(const Property&) { return 1; }

EntryValues EntryOfCard(const std::vector<Property>& card) {
  EntryValues values;
  auto set = [&](int k, std::string text) { values[k - 1] = std::move(text); };
  if (const Property* n = Best(card, "N", FirstRank)) {
    std::vector<std::string> parts = Components(*n);
    set(kLastName, Component(parts, 0));
    set(kFirstName, Component(parts, 1));
  }
  if (values[kFirstName - 1].empty() && values[kLastName - 1].empty()) {
    if (const Property* fn = Best(card, "FN", FirstRank)) {
      std::string full = Component(Components(*fn), 0);
      std::size_t space = full.rfind(' ');
      if (space == std::string::npos) {
        set(kFirstName, full);
      } else {
        set(kFirstName, std::string(Trimmed(full.substr(0, space))));
        set(kLastName, full.substr(space + 1));
      }
    }
  }
  if (const Property* adr = Best(card, "ADR", AddressRank)) {
    std::vector<std::string> parts = Components(*adr, true);
    // A street of two lines fills both address fields; otherwise the second is the
    // extended address, or the post office box.
    std::string street = Component(parts, 2);
    std::string second = Component(parts, 1);
    if (second.empty()) second = Component(parts, 0);
    if (std::size_t br = street.find('\n'); br != std::string::npos) {
      std::string rest = street.substr(br + 1);
      std::replace(rest.begin(), rest.end(), '\n', ' ');
      second = second.empty() ? rest : rest + ", " + second;
      street.resize(br);
    }
    auto oneLine = [](std::string text) {
      std::replace(text.begin(), text.end(), '\n', ' ');
      return std::string(Trimmed(text));
    };
    set(kAddress1, oneLine(street));
    set(kAddress2, oneLine(second));
    set(kCity, oneLine(Component(parts, 3)));
    set(kState, oneLine(Component(parts, 4)));
    set(kZip, oneLine(Component(parts, 5)));
    set(kCountry, oneLine(Component(parts, 6)));
  }
  if (const Property* tel = Best(card, "TEL", PhoneRank)) {
    std::string number = Component(Components(*tel), 0);
    if (Lower(number).starts_with("tel:")) number = number.substr(4);
    set(kPhone, number);
  }
  if (const Property* note = Best(card, "NOTE", FirstRank)) {
    set(kComment, Component(Components(*note), 0));
  } else if (const Property* org = Best(card, "ORG", FirstRank)) {
    std::string joined;
    for (const std::string& part : Components(*org)) {
      std::string_view unit = Trimmed(part);
      if (unit.empty()) continue;
      if (!joined.empty()) joined += ", ";
      joined += unit;
    }
    set(kComment, joined);
  }
  return values;
}

}  // namespace

std::string VCardText(const std::vector<EntryValues>& entries, VCardVersion version) {
  bool four = version == VCardVersion::k4;
  std::string out;
  for (const EntryValues& v : entries) {
    auto field = [&](int k) -> const std::string& { return v[k - 1]; };
    out += "BEGIN:VCARD\r\n";
    out += four ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n";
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
  }
  return out;
}

bool LooksLikeVCard(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  return Upper(text.substr(first, 11)) == "BEGIN:VCARD";
}

std::vector<EntryValues> ReadVCards(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<EntryValues> entries;
  std::vector<Property> card;
  int depth = 0;  // a card inside a card (AGENT of version 2.1) belongs to the outer one
  for (const std::string& line : ContentLines(text)) {
    std::optional<Property> property = ParseLine(line);
    if (!property) continue;
    std::string value = Upper(Trimmed(property->value));
    if (property->name == "BEGIN" && value == "VCARD") {
      if (depth++ == 0) card.clear();
    } else if (property->name == "END" && value == "VCARD" && depth > 0) {
      if (--depth == 0) entries.push_back(EntryOfCard(card));
    } else if (depth == 1) {
      card.push_back(std::move(*property));
    }
  }
  return entries;
}

}  // namespace bluefern
