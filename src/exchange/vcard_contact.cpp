#include "exchange/vcard_contact.h"

#include "modem/dial_request.h"

namespace bluefern {
namespace {

using namespace field;

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Component(const std::vector<std::string>& components, std::size_t i) {
  return i < components.size() ? std::string(Trimmed(components[i])) : std::string();
}

// The property of that name to use: the first whose rank is highest, rank 0 never.
const VCardProperty* Best(const VCard& card, std::string_view name,
                          int (*rank)(const VCardProperty&)) {
  const VCardProperty* best = nullptr;
  int bestRank = 0;
  for (const VCardProperty& property : card.properties) {
    if (property.name != name) continue;
    int r = rank(property);
    if (r > bestRank) {
      best = &property;
      bestRank = r;
    }
  }
  return best;
}

int AddressRank(const VCardProperty& adr) { return adr.HasType("home") || adr.pref ? 2 : 1; }

// A number is for talking unless its types say fax, pager and the like.
int PhoneRank(const VCardProperty& tel) {
  bool voice = tel.HasType("voice") || tel.HasType("cell");
  if (!voice) {
    voice = true;
    for (const char* other : {"fax", "pager", "modem", "bbs", "msg", "video", "textphone"}) {
      voice = voice && !tel.HasType(other);
    }
  }
  return voice ? (tel.pref ? 3 : 2) : 1;
}

int FirstRank(const VCardProperty&) { return 1; }

// The number of a TEL: a tel: link (unless the value is said to be text) as --dial reads it,
// its extension after a ","; anything else as written.
std::string NumberOf(const VCardProperty& tel) {
  std::string number(Trimmed(tel.Text()));
  if (tel.valueType != "text" && IsTelUri(number)) {
    if (std::optional<std::string> fromUri = NumberOfTelUri(number)) return *fromUri;
    return number.substr(4);
  }
  return number;
}

}  // namespace

EntryValues EntryOfCard(const VCard& card) {
  EntryValues values;
  auto set = [&](int k, std::string text) { values[k - 1] = std::move(text); };
  if (const VCardProperty* n = Best(card, "N", FirstRank)) {
    std::vector<std::string> parts = n->Components();
    set(kLastName, Component(parts, 0));
    set(kFirstName, Component(parts, 1));
  }
  if (values[kFirstName - 1].empty() && values[kLastName - 1].empty()) {
    if (const VCardProperty* fn = Best(card, "FN", FirstRank)) {
      std::string full(Trimmed(fn->Text()));
      std::size_t space = full.rfind(' ');
      if (space == std::string::npos) {
        set(kFirstName, full);
      } else {
        set(kFirstName, std::string(Trimmed(full.substr(0, space))));
        set(kLastName, full.substr(space + 1));
      }
    }
  }
  if (const VCardProperty* adr = Best(card, "ADR", AddressRank)) {
    std::vector<std::string> parts = adr->Components(true);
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
  if (const VCardProperty* tel = Best(card, "TEL", PhoneRank)) set(kPhone, NumberOf(*tel));
  if (const VCardProperty* note = Best(card, "NOTE", FirstRank)) {
    set(kComment, std::string(Trimmed(note->Text())));
  } else if (const VCardProperty* org = Best(card, "ORG", FirstRank)) {
    std::string joined;
    for (const std::string& part : org->Components()) {
      std::string_view unit = Trimmed(part);
      if (unit.empty()) continue;
      if (!joined.empty()) joined += ", ";
      joined += unit;
    }
    set(kComment, joined);
  }
  return values;
}

}  // namespace bluefern
