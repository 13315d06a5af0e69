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
    if (!TrimBlanksAndTabs(components[i]).empty()) return true;
  }
  return false;
}

// What each property the phone book keeps gives it; every other property is named as not
// kept. VERSION, PRODID, UID, REV and KIND say what a card is (UID and REV are the card's own,
// PRODID the writer's) rather than what it holds.
enum class Use { kName, kAddress, kNumber, kComment, kAboutTheCard };

struct PropertyUse {
  const char* name;
  Use use;
  CommentKind kind = CommentKind::kEmail;  // kComment: where in Comment it goes
};

constexpr PropertyUse kProperties[] = {
    {"N", Use::kName},
    {"FN", Use::kName},
    {"ADR", Use::kAddress},
    {"TEL", Use::kNumber},
    {"EMAIL", Use::kComment, CommentKind::kEmail},
    {"ORG", Use::kComment, CommentKind::kOrganisation},
    {"TITLE", Use::kComment, CommentKind::kTitle},
    {"NOTE", Use::kComment, CommentKind::kNote},
    {"BDAY", Use::kComment, CommentKind::kBirthday},
    {"URL", Use::kComment, CommentKind::kUrl},
    {"VERSION", Use::kAboutTheCard},
    {"PRODID", Use::kAboutTheCard},
    {"UID", Use::kAboutTheCard},
    {"REV", Use::kAboutTheCard},
    {"KIND", Use::kAboutTheCard},
    // Apple's name for KIND in version 3.0, and its mark of a company's card.
    {"X-ADDRESSBOOKSERVER-KIND", Use::kAboutTheCard},
    {"X-ABSHOWAS", Use::kAboutTheCard},
};

const PropertyUse* UseOf(const std::string& name) {
  for (const PropertyUse& property : kProperties) {
    if (name == property.name) return &property;
  }
  return nullptr;
}

// The card's KIND (4.0, or Apple's 3.0 properties), lower case: "individual" when none.
std::string KindOf(const VCard& card) {
  for (const VCardProperty& property : card.properties) {
    std::string value = Lower(TrimBlanksAndTabs(property.Text()));
    if (property.name == "KIND" || property.name == "X-ADDRESSBOOKSERVER-KIND") return value;
    if (property.name == "X-ABSHOWAS" && value == "company") return "org";
  }
  return "individual";
}

// Text of a parameter as written: UTF-8, or Windows-1252 where it is not.
std::string ParameterText(const std::string& text) {
  return Utf8OrWindows1252(text);
}

// The number of a TEL: a tel: link (unless the value is said to be text) as --dial reads it,
// its extension after a ","; anything else as written.
std::string NumberOf(const VCardProperty& tel) {
  std::string number = tel.Text();
  std::string link(TrimBlanksAndTabs(number));
  if (tel.valueType != "text" && IsTelUri(link)) {
    if (std::optional<std::string> fromUri = NumberOfTelUri(link)) return *fromUri;
    return link.substr(4);
  }
  return number;
}

// A label Apple's programs give a grouped property ("_$!<Mobile>!$_", or the user's own).
std::string LabelText(const VCardProperty& label) {
  std::string text(TrimBlanksAndTabs(label.Text()));
  if (text.starts_with("_$!<") && text.ends_with(">!$_")) text = text.substr(4, text.size() - 8);
  return Lower(text);
}

// The type of a number in words: its TYPE values but the ones every number has, and a 2.1
// label of its own ("TEL;X-Büro") without its "x-"; or the label of its group.
std::string TypeOf(const VCardProperty& tel, const VCard& card) {
  if (!tel.group.empty()) {
    for (const VCardProperty& other : card.properties) {
      if (other.group == tel.group && other.name == "X-ABLABEL") return LabelText(other);
    }
  }
  std::string type;
  for (const std::string& t : tel.types) {
    if (t == "voice" || t == "pref" || t == "x-") continue;
    if (!type.empty()) type += ' ';
    type += ParameterText(t.starts_with("x-") ? t.substr(2) : t);
  }
  return type;
}

// True when the text is one of the card's numbers, notes or address parts: an FN that only
// repeats one of them (a nameless entry's card, a phone's contact without a name) names
// nobody.
bool RepeatsAValue(const std::string& text, const VCard& card) {
  for (const VCardProperty& property : card.properties) {
    if ((property.name == "TEL" || property.name == "NOTE") && property.Text() == text) {
      return true;
    }
    if (property.name == "ADR") {
      for (const std::string& part : property.Components()) {
        if (part == text) return true;
      }
    }
  }
  return false;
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
    if (RepeatsAValue(fn.Text(), card)) break;
    std::string full(TrimBlanksAndTabs(fn.Text()));
    std::size_t space = full.rfind(' ');
    // An organisation's name is one name, not a first and a last one.
    if (KindOf(card) == "org") {
      contact.fields[kLastName - 1] = full;
    } else if (space == std::string::npos) {
      contact.fields[kFirstName - 1] = full;
    } else {
      contact.fields[kFirstName - 1] = std::string(TrimBlanksAndTabs(full.substr(0, space)));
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
  std::string kind = KindOf(card);
  contact.group = kind == "group";
  if (contact.group) return contact;
  SetName(card, contact);
  SetAddress(card, contact);
  std::vector<std::string> labelsUsed;  // groups whose X-ABLabel named a number's type
  for (const VCardProperty& property : card.properties) {
    const PropertyUse* use = UseOf(property.name);
    if (use == nullptr) continue;
    if (use->use == Use::kNumber) {
      std::string number = NumberOf(property);
      if (!TrimBlanksAndTabs(number).empty()) {
        contact.numbers.push_back({number, TypeOf(property, card)});
      }
      if (!property.group.empty()) labelsUsed.push_back(property.group);
    } else if (use->use == Use::kComment) {
      std::string text;
      if (use->kind == CommentKind::kOrganisation) {
        for (const std::string& unit : property.Components()) {
          if (TrimBlanksAndTabs(unit).empty()) continue;
          if (!text.empty()) text += ", ";
          text += TrimBlanksAndTabs(unit);
        }
      } else if (use->kind == CommentKind::kNote) {
        text = property.Text();  // as written, so that an exported Comment comes back whole
      } else {
        text = TrimBlanksAndTabs(property.Text());
      }
      if (!TrimBlanksAndTabs(text).empty()) {
        contact.parts.push_back({use->kind, property.name, std::move(text)});
      }
    }
  }
  for (const VCardProperty& property : card.properties) {
    const std::string& name = property.name;
    bool kept = UseOf(name) != nullptr ||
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
