/*
 * Carries edits made to phone book entries back into the vCard text they were imported from,
 * leaving the rest of the card byte for byte as it was. The text is first cut into content lines
 * that keep both their raw bytes and their unfolded parts. Comparing the imported values with the
 * present ones then decides which of N, FN, ADR, TEL and NOTE are written anew; other lines are
 * copied raw. Telephone lines pair with entries by position, so both spans must follow the order
 * of the card's non-empty TEL lines.
 */
#include "exchange/card_merge.h"

#include <cctype>
#include <vector>

#include "exchange/vcard_format.h"

namespace bluefern {
namespace {

using namespace field;

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast keeps bytes above 127, as in UTF-8 text, from reaching toupper as negative values,
  // which is undefined.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// One content line: its physical lines as they stand, and what it says once unfolded.
struct CardLine {
  // Joined in order, the raw parts give back the whole input, blank lines included, which is what
  // lets untouched lines survive exactly.
  std::string raw;      // with its line ends and folds
  std::string logical;  // unfolded, without the line end
  std::string name;     // upper case, without a group
  std::string head;     // group, name and parameters: everything before the value's ":"
  std::string value;
};

std::vector<CardLine> LinesOf(std::string_view text) {
  std::vector<CardLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view physical = text.substr(at, next - at);
    std::string_view content = physical;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
      content.remove_suffix(1);
    }
    // A fold loses its line end and one leading blank: "NOTE:ab" followed by "  c" reads "NOTE:ab
    // c". A blank-led first line has nothing to join and starts its own.
    if (!lines.empty() && !content.empty() && (content[0] == ' ' || content[0] == '\t')) {
      lines.back().raw += physical;
      lines.back().logical += content.substr(1);
    } else {
      lines.push_back({std::string(physical), std::string(content), "", "", ""});
    }
    at = next;
  }
  // Names and values are split only once the folds are joined, since the colon may stand after a
  // fold. "item1.TEL;TYPE=cell:555" gives the name TEL, the head "item1.TEL;TYPE=cell" and the
  // value "555"; without a colon the head is the whole line.
  for (CardLine& line : lines) {
    std::size_t colon = line.logical.find(':');
    line.head = line.logical.substr(0, colon);
    line.value = colon == std::string::npos ? "" : line.logical.substr(colon + 1);
    std::string name = line.head.substr(0, line.head.find(';'));
    if (std::size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
    line.name = Upper(name);
  }
  return lines;
}

// The components of a structured value, split at ";" that no backslash escapes.
std::vector<std::string> RawComponents(const std::string& value) {
  // Starting with one part means that even an empty value yields a component, so callers may read
  // parts[0]. Escapes are kept, so "a\;b;c" gives "a\;b" and "c", which can be written back
  // without escaping again.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

// The head without the parameters that say how the old value was encoded.
std::string PlainHead(const std::string& head) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t semi = head.find(';', start);
    std::string part = head.substr(start, semi - start);
    std::string upper = Upper(part);
    bool encoding = upper.starts_with("ENCODING=") || upper.starts_with("CHARSET=") ||
                    upper == "QUOTED-PRINTABLE" || upper == "BASE64";
    // The first part is the property name and stays whatever it says:
    // "N;CHARSET=UTF-8;LANGUAGE=de" becomes "N;LANGUAGE=de".
    if (start == 0 || !encoding) out += (start == 0 ? "" : ";") + part;
    if (semi == std::string::npos) return out;
    start = semi + 1;
  }
}

// Fields are numbered from 1 and the values indexed from 0, hence k - 1.
bool Differ(const EntryValues& a, const EntryValues& b, std::initializer_list<int> fields) {
  for (int k : fields) {
    if (a[k - 1] != b[k - 1]) return true;
  }
  return false;
}

// poBox must come already escaped, as it is inserted unchanged. Address2 goes before Address1, in
// the extended address place ahead of the street.
std::string AddressValue(const std::string& poBox, const EntryValues& v) {
  return poBox + ";" + VCardEscaped(v[kAddress2 - 1]) + ";" + VCardEscaped(v[kAddress1 - 1]) + ";" +
         VCardEscaped(v[kCity - 1]) + ";" + VCardEscaped(v[kState - 1]) + ";" +
         VCardEscaped(v[kZip - 1]) + ";" + VCardEscaped(v[kCountry - 1]);
}

}  // namespace

MergedCard CardWithEntries(std::string_view card, std::span<const EntryValues> imported,
                           std::span<const std::optional<EntryValues>> entries, bool writeNote) {
  MergedCard merged;
  std::vector<CardLine> lines = LinesOf(card);
  // The name, address and comment come from the first entry still there; every entry of a
  // card has the same.
  std::size_t first = 0;
  while (first < entries.size() && first < imported.size() && !entries[first]) ++first;
  // With no entry left to compare, the card is returned unchanged, its TEL lines included.
  if (first >= entries.size() || first >= imported.size()) {
    merged.text = std::string(card);
    return merged;
  }
  const EntryValues& now = *entries[first];
  const EntryValues& was = imported[first];
  const bool nameChanged = Differ(now, was, {kFirstName, kLastName});
  const bool addressChanged =
      Differ(now, was, {kAddress1, kAddress2, kCity, kState, kZip, kCountry});
  const bool commentChanged = Differ(now, was, {kComment});

  // The ADR the import takes: the first of TYPE=home or PREF, else the first.
  int chosenAdr = -1;
  bool noteOnly = writeNote;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CardLine& line = lines[i];
    if (line.name == "ADR") {
      std::string params = Upper(line.head);
      bool home =
          params.find("HOME") != std::string::npos || params.find("PREF") != std::string::npos;
      // A home or preferred address replaces an earlier choice only if that one was neither, so
      // work, home, home settles on the second.
      if (chosenAdr < 0 ||
          (home && !(Upper(lines[chosenAdr].head).find("HOME") != std::string::npos ||
                     Upper(lines[chosenAdr].head).find("PREF") != std::string::npos))) {
        chosenAdr = static_cast<int>(i);
      }
    }
    // One of these lines, or writeNote being false, keeps NOTE as it stands; a changed comment is
    // then reported through commentLeft.
    for (const char* other : {"EMAIL", "ORG", "TITLE", "BDAY", "URL"}) {
      if (line.name == other) noteOnly = false;
    }
  }

  std::string out;
  std::size_t tel = 0;
  bool noteWritten = false;
  bool adrWritten = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CardLine& line = lines[i];
    // Values that found no line of their own are added here, since properties must stand before
    // END:VCARD.
    if (line.name == "END" && Upper(line.value) == "VCARD") {
      if (addressChanged && !adrWritten) {
        AppendVCardLine(out, "ADR;TYPE=home:" + AddressValue("", now));
      }
      if (commentChanged && noteOnly && !noteWritten && !now[kComment - 1].empty()) {
        AppendVCardLine(out, "NOTE:" + VCardEscaped(now[kComment - 1]));
      }
      out += line.raw;
      continue;
    }
    if (line.name == "N" && nameChanged) {
      std::vector<std::string> parts = RawComponents(line.value);
      std::string value =
          VCardEscaped(now[kLastName - 1]) + ";" + VCardEscaped(now[kFirstName - 1]);
      // Components after the first two have no field in an entry, so they are carried over, padded
      // to five: "Old;Ann;M" becomes "New;Ann;M;;".
      for (std::size_t p = 2; p < std::max<std::size_t>(parts.size(), 5); ++p) {
        value += ";" + (p < parts.size() ? parts[p] : std::string());
      }
      AppendVCardLine(out, PlainHead(line.head) + ":" + value);
      continue;
    }
    if (line.name == "FN" && nameChanged) {
      std::string full = now[kFirstName - 1];
      if (!full.empty() && !now[kLastName - 1].empty()) full += ' ';
      full += now[kLastName - 1];
      AppendVCardLine(out, PlainHead(line.head) + ":" + VCardEscaped(full));
      continue;
    }
    if (static_cast<int>(i) == chosenAdr) {
      adrWritten = true;
      if (addressChanged) {
        std::vector<std::string> parts = RawComponents(line.value);
        // The card's own post office box is kept, still escaped, because entries have no field for
        // it.
        AppendVCardLine(out, PlainHead(line.head) + ":" + AddressValue(parts[0], now));
        continue;
      }
    }
    if (line.name == "TEL" && !line.value.empty()) {
      // The count advances even when the line is then dropped: if the second of three entries was
      // erased, the third TEL still meets entries[2]. Empty TEL lines take no number, and those
      // beyond the entries are copied.
      const std::size_t k = tel++;
      if (k < entries.size() && !entries[k]) continue;  // its entry was erased
      if (k < entries.size() && k < imported.size() &&
          (*entries[k])[kPhone - 1] != imported[k][kPhone - 1]) {
        std::string number = (*entries[k])[kPhone - 1];
        bool link = Upper(line.value.substr(0, 4)) == "TEL:";
        if (link) {
          // A tel: link cannot hold spaces, so "+49 30 123" is written as "tel:+4930123".
          std::erase(number, ' ');
          AppendVCardLine(out, PlainHead(line.head) + ":tel:" + number);
        } else {
          AppendVCardLine(out, PlainHead(line.head) + ":" + VCardEscaped(number));
        }
        continue;
      }
    }
    if (line.name == "NOTE" && commentChanged && noteOnly) {
      // The first NOTE takes the whole new comment and later ones are dropped; an emptied comment
      // drops them all.
      if (noteWritten || now[kComment - 1].empty()) continue;
      noteWritten = true;
      AppendVCardLine(out, PlainHead(line.head) + ":" + VCardEscaped(now[kComment - 1]));
      continue;
    }
    out += line.raw;
  }
  merged.commentLeft = commentChanged && !noteOnly;
  merged.text = std::move(out);
  return merged;
}

}  // namespace bluefern
