// The syntax of vCard files (versions 2.1, 3.0 and 4.0): cards, content lines and their
// properties, as phones, mail programs and contacts services write them. What the
// properties mean for the phone book is vcard_contact.h's business.
//
// Reading takes lines ended by CR LF or LF, a byte-order mark, folded lines, backslash
// escapes, group prefixes ("item1.TEL"), and the CHARSET and QUOTED-PRINTABLE encodings of
// version 2.1. It goes once over the text, never back, whatever its shape, and keeps only
// the card being read.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kExchange);

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bluefern {

struct VCardProperty {
  std::string group;               // upper case, "" when none
  std::string name;                // upper case
  std::vector<std::string> types;  // lower case: TYPE values and the bare words of 2.1
  bool pref = false;
  bool quotedPrintable = false;
  std::string charset;    // as the CHARSET parameter names it
  std::string valueType;  // the VALUE parameter, lower case ("uri", "text"), "" when none
  std::string value;      // as written, still encoded and escaped
  std::size_t line = 0;   // where the property starts in the file, from 1

  // The value decoded (quoted-printable, character set or UTF-8, backslash escapes). A line break
  // inside it becomes a blank, or '\n' when keepBreaks.
  std::string Text(bool keepBreaks = false) const;
  // The components of a structured value (N, ADR, ORG), split at unescaped ";" before
  // anything is decoded, so that an encoded ";" stays inside its component.
  std::vector<std::string> Components(bool keepBreaks = false) const;
  bool HasType(std::string_view type) const;
  // The value names no character set and is not UTF-8: Text reads it as Windows-1252, as
  // Windows programs write text.
  bool ReadAsWindows1252() const;
};

struct VCard {
  std::size_t number = 0;  // 1, 2, ... in file order
  std::size_t line = 0;    // of its BEGIN:VCARD
  // False for a card cut short: the file ends, or a new card begins, before its END:VCARD.
  bool ended = false;
  std::vector<VCardProperty> properties;
  // Lines of the card that hold no ":" and so no property.
  std::vector<std::size_t> linesWithoutColon;
};

// True when the text (after a byte-order mark and blank lines) starts with BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);

// Hands every card to each, in file order. A BEGIN:VCARD always starts a new card, except
// right after an AGENT property with an empty value (version 2.1), where the card that
// follows is that property's value and belongs to the card around it.
void ReadVCards(std::string_view text, const std::function<void(const VCard&)>& each);

}  // namespace bluefern
