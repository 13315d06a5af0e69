#include "exchange/vcard_reader.h"

#include "exchange/charset.h"

namespace bluefern {
namespace {

char UpperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool EqualsNoCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (UpperChar(text[i]) != upper[i]) return false;
  }
  return true;
}

// A line that only begins or ends a card. A quoted-printable value whose last soft line
// break has nothing after it must not swallow it.
bool IsCardBoundary(std::string_view line) {
  std::string_view text = TrimBlanksAndTabs(line);
  return EqualsNoCase(text, "END:VCARD") || EqualsNoCase(text, "BEGIN:VCARD");
}

// Physical lines joined into content lines: a line starting with a blank or tab continues
// the one before, and so does the line after a quoted-printable value that ends with "=".
// Whether a line is quoted-printable is decided from its part before the first colon, which
// is looked at once, as it comes in, however often the line is folded.
class ContentLines {
 public:
  explicit ContentLines(std::string_view text) : text_(text) {}

  // The next content line and the number of its first physical line; false at the end.
  bool Next(std::string& line, std::size_t& number) {
    std::string_view first;
    if (!Physical(first)) return false;
    number = physical_;
    line.assign(first);
    StartHead(first);
    for (;;) {
      std::size_t mark = pos_;
      std::size_t markNumber = physical_;
      std::string_view next;
      if (!Physical(next)) break;
      if (quotedPrintable_ && !line.empty() && line.back() == '=' && !IsCardBoundary(next)) {
        // A soft line break (RFC 2045) takes out the "=" and the line end alone: a blank
        // that starts the next line is the value's.
        line.pop_back();
        Append(line, next);
      } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
        Append(line, next.substr(1));
      } else {
        pos_ = mark;
        physical_ = markNumber;
        break;
      }
    }
    return true;
  }

 private:
  bool Physical(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++physical_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  void StartHead(std::string_view piece) {
    head_.clear();
    headOpen_ = true;
    quotedPrintable_ = false;
    LookAtHead(piece);
  }

  void Append(std::string& line, std::string_view piece) {
    line.append(piece);
    LookAtHead(piece);
  }

  // Adds the piece's part before a colon to the head and looks for the encoding's name in
  // the new part only (and the few characters before it where the name may begin).
  void LookAtHead(std::string_view piece) {
    if (!headOpen_) return;
    std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      piece = piece.substr(0, colon);
      headOpen_ = false;
    }
    static constexpr std::string_view kName = "QUOTED-PRINTABLE";
    std::size_t from = head_.size() >= kName.size() ? head_.size() - (kName.size() - 1) : 0;
    for (char c : piece) head_ += UpperChar(c);
    if (head_.find(kName, from) != std::string::npos) quotedPrintable_ = true;
    // Only the tail can still take part in a later match.
    if (head_.size() > 4 * kName.size()) head_.erase(0, head_.size() - kName.size());
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t physical_ = 0;
  std::string head_;  // upper case, the tail of the part before the first colon
  bool headOpen_ = false;
  bool quotedPrintable_ = false;
};

void AddParameter(VCardProperty& property, std::string_view parameter) {
  std::size_t equals = parameter.find('=');
  std::string name = Upper(TrimBlanksAndTabs(parameter.substr(0, equals)));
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
      std::string type = Lower(TrimBlanksAndTabs(std::string_view(value).substr(from, comma - from)));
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
  } else if (name == "VALUE") {
    property.valueType = Lower(TrimBlanksAndTabs(value));
  }
}

// One content line; false for a line without a colon. The value starts after the first
// colon outside double quotes; when a quote is never closed, after the first colon.
bool ParseLine(std::string_view line, VCardProperty& property) {
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  bool unbalanced = colon == std::string_view::npos;
  if (unbalanced) colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  property.value.assign(line.substr(colon + 1));
  std::string_view head = line.substr(0, colon);
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  quoted = false;
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"' && !unbalanced) quoted = !quoted;
    if (i == head.size() || (head[i] == ';' && !quoted)) {
      parts.push_back(head.substr(from, i - from));
      from = i + 1;
    }
  }
  std::string_view name = parts[0];
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    property.group = Upper(TrimBlanksAndTabs(name.substr(0, dot)));
    name.remove_prefix(dot + 1);
  }
  property.name = Upper(TrimBlanksAndTabs(name));
  for (std::size_t i = 1; i < parts.size(); ++i) AddParameter(property, parts[i]);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodedQuotedPrintable(std::string_view value) {
  std::string out;
  out.reserve(value.size());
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

// One piece of a value as text: transfer encoding, character set, then backslash escapes.
std::string Decoded(const VCardProperty& property, std::string_view raw, bool keepBreaks) {
  std::string value = property.quotedPrintable ? DecodedQuotedPrintable(raw) : std::string(raw);
  value = property.charset.empty() && !IsUtf8(value) ? Utf8OrWindows1252(value)
                                                     : Utf8FromCharset(value, property.charset);
  std::string out;
  out.reserve(value.size());
  const char lineBreak = keepBreaks ? '\n' : ' ';
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      out += next == 'n' || next == 'N' ? lineBreak : next;
    } else if (c == '\r' || c == '\n') {
      // CR LF is one break.
      if (c == '\n' || i + 1 >= value.size() || value[i + 1] != '\n') out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string VCardProperty::Text(bool keepBreaks) const { return Decoded(*this, value, keepBreaks); }

std::vector<std::string> VCardProperty::Components(bool keepBreaks) const {
  std::vector<std::string> components;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;
    } else if (i == value.size() || value[i] == ';') {
      components.push_back(
          Decoded(*this, std::string_view(value).substr(from, i - from), keepBreaks));
      from = i + 1;
    }
  }
  return components;
}

bool VCardProperty::ReadAsWindows1252() const {
  return charset.empty() &&
         !IsUtf8(quotedPrintable ? DecodedQuotedPrintable(value) : std::string(value));
}

bool VCardProperty::HasType(std::string_view type) const {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool LooksLikeVCard(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  return EqualsNoCase(text.substr(first, 11), "BEGIN:VCARD");
}

void ReadVCards(std::string_view text, const std::function<void(const VCard&)>& each) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ContentLines lines(text);
  VCard card;
  bool inCard = false;
  int nested = 0;           // depth inside cards that are AGENT values
  bool agentValue = false;  // the line before was an AGENT with nothing after its colon
  std::size_t count = 0;
  std::string line;
  std::size_t number = 0;
  auto finish = [&](bool ended) {
    card.ended = ended;
    each(card);
    inCard = false;
  };
  while (lines.Next(line, number)) {
    VCardProperty property;
    if (!ParseLine(line, property)) {
      if (inCard && nested == 0 && !TrimBlanksAndTabs(line).empty()) card.linesWithoutColon.push_back(number);
      agentValue = false;
      continue;
    }
    property.line = number;
    std::string_view value = TrimBlanksAndTabs(property.value);
    bool begins = property.name == "BEGIN" && EqualsNoCase(value, "VCARD");
    bool ends = property.name == "END" && EqualsNoCase(value, "VCARD");
    bool follows = agentValue;
    agentValue = property.name == "AGENT" && value.empty();
    if (begins) {
      if (inCard && follows) {
        ++nested;
        continue;
      }
      if (inCard) finish(false);
      card = VCard{};
      card.number = ++count;
      card.line = number;
      inCard = true;
      nested = 0;
    } else if (ends) {
      if (nested > 0) {
        --nested;
      } else if (inCard) {
        finish(true);
      }
    } else if (inCard && nested == 0) {
      card.properties.push_back(std::move(property));
    }
  }
  if (inCard) finish(false);
}

}  // namespace bluefern
