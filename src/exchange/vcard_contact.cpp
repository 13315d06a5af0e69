#include "exchange/vcard_contact.h"

#include "exchange/charset.h"
#include "numbers/tel_uri.h"

namespace bluefern {
namespace {

using namespace field;

// Components are taken as written, blanks and all, so that what the export wrote comes
// back byte for byte.
std::string Component(const std::vector<std::string>& components, std::size_t i) {
  return i < components.size() ? components[i] : std::string();
}

bool AnyText(const std::vector<std::string>& components, std::size_t from) {
  for (std::size_t i = from; i < components.size(); ++i) {
    if (!Trimmed(components[i]).empty()) return true;
  }
  return false;
}

// Properties that say what a card is rather than what it holds; UID and REV are the card's
// own, PRODID the writer's.
bool IsAboutTheCard(const std::string& name) {
  for (const char* about : {"VERSION", "PRODID", "UID", "REV", "KIND"}) {
    if (name == about) return true;
  }
  return false;
}

// The number of a TEL: a tel: link (unless the value is said to be text) as --dial reads it,
// its extension after a ","; anything else as written.
std::string NumberOf(const VCardProperty& tel) {
  std::string number = tel.Text();
  std::string link(Trimmed(number));
  if (tel.valueType != "text" && IsTelUri(link)) {
    if (std::optional<std::string> fromUri = NumberOfTelUri(link)) return *fromUri;
    return link.substr(4);
  }
  return number;
}

// A label Apple's programs give a grouped property ("_$!<Mobile>!$_", or the user's own).
std::string LabelText(const VCardProperty& label) {
  std::string text(Trimmed(label.Text()));
  if (text.starts_with("_$!<") && text.ends_with(">!$_")) text = text.substr(4, text.size() - 8);
  return Lower(text);
}

// The type of a number in words: its TYPE values but the ones every number has, or the
// label of its group.
std::string TypeOf(const VCardProperty& tel, const VCard& card) {
  if (!tel.group.empty()) {
    for (const VCardProperty& other : card.properties) {
      if (other.group == tel.group && other.name == "X-ABLABEL") return LabelText(other);
    }
  }
  std::string type;
  for (const std::string& t : tel.types) {
    if (t == "voice" || t == "pref" || t.starts_with("x-")) continue;
    if (!type.empty()) type += ' ';
    type += t;
  }
  return type;
}

void SetName(const VCard& card, Contact& contact) {
  for (const VCardProperty& n : card.properties) {
    if (n.name != "N") continue;
    std::vector<std::string> parts = n.Components();
    contact.fields[kLastName - 1] = Component(parts, 0);
    contact.fields[kFirstName - 1] = Component(parts, 1);
    if (AnyText(parts, 2)) contact.notKept.push_back("the other names, prefix or suffix of N");
    break;
  }
  if (!IsEmpty(contact.fields)) return;
  for (const VCardProperty& fn : card.properties) {
    if (fn.name != "FN") continue;
    std::string full(Trimmed(fn.Text()));
    std::size_t space = full.rfind(' ');
    if (space == std::string::npos) {
      contact.fields[kFirstName - 1] = full;
    } else {
      contact.fields[kFirstName - 1] = std::string(Trimmed(full.substr(0, space)));
      contact.fields[kLastName - 1] = full.substr(space + 1);
    }
    break;
  }
}

// The first ADR of TYPE=home or PREF, else the first; the others are not kept.
void SetAddress(const VCard& card, Contact& contact) {
  const VCardProperty* chosen = nullptr;
  for (const VCardProperty& adr : card.properties) {
    if (adr.name != "ADR") continue;
    bool home = adr.HasType("home") || adr.pref;
    if (chosen == nullptr || (home && !(chosen->HasType("home") || chosen->pref))) chosen = &adr;
  }
  if (chosen == nullptr) return;
  for (const VCardProperty& adr : card.properties) {
    if (adr.name == "ADR" && &adr != chosen && AnyText(adr.Components(), 0)) {
      contact.notKept.push_back("a second ADR");
      break;
    }
  }
  std::vector<std::string> parts = chosen->Components(true);
  // A street of two lines fills both address fields; otherwise the second is the extended
  // address, or the post office box.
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
    return text;
  };
  contact.fields[kAddress1 - 1] = oneLine(street);
  contact.fields[kAddress2 - 1] = oneLine(second);
  contact.fields[kCity - 1] = oneLine(Component(parts, 3));
  contact.fields[kState - 1] = oneLine(Component(parts, 4));
  contact.fields[kZip - 1] = oneLine(Component(parts, 5));
  contact.fields[kCountry - 1] = oneLine(Component(parts, 6));
}

}  // namespace

Contact ContactOfCard(const VCard& card) {
  Contact contact;
  SetName(card, contact);
  SetAddress(card, contact);
  std::vector<std::string> labelsUsed;  // groups whose X-ABLabel named a number's type
  for (const VCardProperty& property : card.properties) {
    const std::string& name = property.name;
    auto part = [&](CommentKind kind, std::string text) {
      if (!Trimmed(text).empty()) contact.parts.push_back({kind, name, std::move(text)});
    };
    if (name == "TEL") {
      std::string number = NumberOf(property);
      if (!Trimmed(number).empty()) contact.numbers.push_back({number, TypeOf(property, card)});
      if (!property.group.empty()) labelsUsed.push_back(property.group);
    } else if (name == "EMAIL") {
      part(CommentKind::kEmail, std::string(Trimmed(property.Text())));
    } else if (name == "ORG") {
      std::string joined;
      for (const std::string& unit : property.Components()) {
        if (Trimmed(unit).empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += Trimmed(unit);
      }
      part(CommentKind::kOrganisation, joined);
    } else if (name == "TITLE") {
      part(CommentKind::kTitle, std::string(Trimmed(property.Text())));
    } else if (name == "NOTE") {
      part(CommentKind::kNote, property.Text());
    } else if (name == "BDAY") {
      part(CommentKind::kBirthday, std::string(Trimmed(property.Text())));
    } else if (name == "URL") {
      part(CommentKind::kUrl, std::string(Trimmed(property.Text())));
    }
  }
  for (const VCardProperty& property : card.properties) {
    const std::string& name = property.name;
    bool kept = name == "N" || name == "FN" || name == "ADR" || name == "TEL" ||
                name == "EMAIL" || name == "ORG" || name == "TITLE" || name == "NOTE" ||
                name == "BDAY" || name == "URL" || IsAboutTheCard(name) ||
                (name == "X-ABLABEL" && std::find(labelsUsed.begin(), labelsUsed.end(),
                                                  property.group) != labelsUsed.end());
    if (!kept && std::find(contact.notKept.begin(), contact.notKept.end(), name) ==
                     contact.notKept.end()) {
      contact.notKept.push_back(name);
    }
  }
  return contact;
}

}  // namespace bluefern
