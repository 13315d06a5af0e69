#include "exchange/csv_contact.h"

#include <algorithm>
#include <array>

#include "exchange/charset.h"

namespace bluefern {
namespace {

using Role = CsvColumn::Role;

std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The words of a header cell, lower case: "Phone 1 - Value" is phone, 1, value; an
// apostrophe inside a word belongs to it ("Assistant's Phone").
std::vector<std::string> Words(std::string_view name) {
  std::vector<std::string> words(1);
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) || (c == '\'' && !words.back().empty())) {
      words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string Joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

bool Has(const std::vector<std::string>& words, std::initializer_list<const char*> any) {
  for (const std::string& word : words) {
    for (const char* one : any) {
      if (word == one) return true;
    }
  }
  return false;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> any) {
  for (const char* one : any) {
    if (name == one) return true;
  }
  return false;
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The field (1 to 10) a header cell names, or 0. Phone and Comment are read as a number and
// as a note, like the other columns of their kinds.
int FieldNamed(const std::string& name) {
  if (OneOf(name, {"givenname"})) return field::kFirstName;
  if (OneOf(name, {"familyname", "surname"})) return field::kLastName;
  if (OneOf(name, {"street", "streetaddress"})) return field::kAddress1;
  if (OneOf(name, {"zipcode", "zip", "postalcode", "postcode"})) return field::kZip;
  if (OneOf(name, {"state/province", "province", "stateorprovince"})) return field::kState;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (name == Normalised(kFields[k - 1].name)) return k;
  }
  return 0;
}

std::optional<CommentKind> CommentKindNamed(const std::string& name,
                                            const std::vector<std::string>& words) {
  // Not "E-mail Type" or Outlook's "E-mail Display Name", which say what the address is.
  if (name.find("email") != std::string::npos && !Has(words, {"type", "label", "display"})) {
    return CommentKind::kEmail;
  }
  if (OneOf(name, {"company", "organization", "organisation", "org", "organization1name",
                   "organizationname", "companyname"})) {
    return CommentKind::kOrganisation;
  }
  if (OneOf(name, {"jobtitle", "organization1title", "organizationtitle", "position"})) {
    return CommentKind::kTitle;
  }
  if (OneOf(name, {"comment", "notes", "note"})) return CommentKind::kNote;
  if (OneOf(name, {"birthday", "bday", "dateofbirth", "birthdate"})) {
    return CommentKind::kBirthday;
  }
  if (OneOf(name, {"webpage", "webpage1", "webpage2", "website", "url", "homepage", "website1value",
                   "web"})) {
    return CommentKind::kUrl;
  }
  return std::nullopt;
}

bool NamesNumber(const std::vector<std::string>& words) {
  return Has(words, {"phone", "telephone", "tel", "mobile", "cell", "cellphone", "fax", "pager",
                     "callback", "isdn", "telex"});
}

// The address part that the words after an address's own name name ("street 2", "postal
// code", "country region"), or nothing.
std::optional<AddressPart> AddressPartNamed(const std::string& rest) {
  using P = AddressPart;
  static const std::pair<const char*, AddressPart> kParts[] = {
      {"street", P::kStreet},     {"address", P::kStreet},       {"street 2", P::kStreet2},
      {"address 2", P::kStreet2}, {"street 3", P::kStreet3},     {"extended address", P::kExtended},
      {"po box", P::kPoBox},      {"address po box", P::kPoBox}, {"city", P::kCity},
      {"state", P::kState},       {"region", P::kState},         {"province", P::kState},
      {"postal code", P::kZip},   {"zip code", P::kZip},         {"zipcode", P::kZip},
      {"zip", P::kZip},           {"country", P::kCountry},      {"country region", P::kCountry},
  };
  for (const auto& [words, part] : kParts) {
    if (rest == words) return part;
  }
  return std::nullopt;
}

// An address column: "Home Street", "Business Postal Code", "Work ZipCode" (the address is
// named by its first word), or Google's "Address 1 - City" and its "Address 1 - Type".
bool ReadAsAddress(const std::vector<std::string>& words, CsvColumn& column) {
  std::size_t from = 0;
  if (words.size() >= 2 && OneOf(words[0], {"home", "business", "work", "other"})) {
    column.address = words[0];
    from = 1;
  } else if (words.size() >= 3 && words[0] == "address" && IsDigits(words[1])) {
    column.address = "address " + words[1];
    from = 2;
    if (words.size() == 3 && OneOf(words[2], {"type", "label"})) {
      column.role = Role::kAddressType;
      return true;
    }
  } else {
    return false;
  }
  std::optional<AddressPart> part = AddressPartNamed(Joined(words, from));
  if (!part) return false;
  column.role = Role::kAddress;
  column.part = *part;
  return true;
}

bool ReadAsBirthday(const std::vector<std::string>& words, CsvColumn& column) {
  if (words.size() != 2 || words[0] != "birth") return false;
  if (words[1] == "year")
    column.datePart = DatePart::kYear;
  else if (words[1] == "month")
    column.datePart = DatePart::kMonth;
  else if (words[1] == "day")
    column.datePart = DatePart::kDay;
  else
    return false;
  column.role = Role::kBirthday;
  return true;
}

bool HasText(const std::string& text) { return text.find_first_not_of(" \t") != std::string::npos; }

// One row's addresses, by name in column order, and their types where a column gives them.
struct RowAddress {
  std::string name;
  std::string type;
  std::array<std::string, kAddressParts> parts;
  bool Any() const {
    return std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return HasText(p); });
  }
};

void SetAddress(const RowAddress& address, Contact& contact) {
  auto part = [&](AddressPart p) {
    std::string text = address.parts[static_cast<int>(p)];
    return std::string(TrimBlanksAndTabs(text));
  };
  // A street of two lines fills both address fields, as in a vCard; the second field takes
  // the second and third street, the extended address, or else the post office box.
  std::string street = part(AddressPart::kStreet);
  std::string second;
  auto add = [&](std::string text) {
    if (text.empty()) return;
    second += (second.empty() ? "" : ", ") + text;
  };
  for (char& c : street) c = c == '\r' ? ' ' : c;
  if (std::size_t br = street.find('\n'); br != std::string::npos) {
    add(street.substr(br + 1));
    street.resize(br);
  }
  add(part(AddressPart::kStreet2));
  add(part(AddressPart::kStreet3));
  add(part(AddressPart::kExtended));
  if (second.empty()) second = part(AddressPart::kPoBox);
  auto oneLine = [](std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
  };
  contact.fields[field::kAddress1 - 1] = oneLine(street);
  contact.fields[field::kAddress2 - 1] = oneLine(second);
  contact.fields[field::kCity - 1] = oneLine(part(AddressPart::kCity));
  contact.fields[field::kState - 1] = oneLine(part(AddressPart::kState));
  contact.fields[field::kZip - 1] = oneLine(part(AddressPart::kZip));
  contact.fields[field::kCountry - 1] = oneLine(part(AddressPart::kCountry));
}

// The home address, else the first that holds anything; the others are not kept.
void ChooseAddress(const std::vector<RowAddress>& addresses, Contact& contact) {
  const RowAddress* chosen = nullptr;
  for (const RowAddress& address : addresses) {
    if (!address.Any()) continue;
    bool home = address.name == "home" || Lower(address.type).find("home") != std::string::npos;
    if (chosen == nullptr ||
        (home && chosen->name != "home" && Lower(chosen->type).find("home") == std::string::npos)) {
      chosen = &address;
    }
  }
  if (chosen == nullptr) return;
  for (const RowAddress& address : addresses) {
    if (&address != chosen && address.Any()) {
      contact.notKept.push_back("a second address");
      break;
    }
  }
  for (int k : {field::kAddress1, field::kAddress2, field::kCity, field::kState, field::kZip,
                field::kCountry}) {
    // Columns of the fields' own names come first.
    if (HasText(contact.fields[k - 1])) return;
  }
  SetAddress(*chosen, contact);
}

// Thunderbird's three columns as one ISO 8601 date: 1980-05-14, --05-14 without the year,
// 1980-05 or 1980 without the day; nothing for a day or a month alone, or a part that is no
// number.
std::optional<std::string> DateOf(const std::array<std::string, 3>& parts) {
  std::string year(TrimBlanksAndTabs(parts[0])), month(TrimBlanksAndTabs(parts[1])),
      day(TrimBlanksAndTabs(parts[2]));
  for (const std::string* part : {&year, &month, &day}) {
    if (!part->empty() && !IsDigits(*part)) return std::nullopt;
  }
  auto two = [](const std::string& n) { return n.size() == 1 ? "0" + n : n; };
  if (!month.empty() && !day.empty())
    return (year.empty() ? "-" : year) + "-" + two(month) + "-" + two(day);
  if (!year.empty() && day.empty()) return month.empty() ? year : year + "-" + two(month);
  return std::nullopt;
}

// Outlook writes "0/0/00" where there is no birthday.
bool IsNoDate(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; }) &&
         std::any_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

// Google puts several values of one kind into one cell, split by " ::: ".
std::vector<std::string> Values(const std::string& cell) {
  std::vector<std::string> values;
  std::size_t from = 0;
  for (;;) {
    std::size_t split = cell.find(" ::: ", from);
    std::string value = cell.substr(from, split - from);
    if (HasText(value)) values.push_back(value);
    if (split == std::string::npos) break;
    from = split + 5;
  }
  return values;
}

// What a header cell names; a second column of a field's name (named says which were met)
// is ignored. A part of an address or of a birthday ("Birth Day") is read as such before the
// words that would make it a field or a note.
CsvColumn ColumnNamed(const std::string& cell, std::array<bool, kFieldCount>& named) {
  CsvColumn column;
  column.name = cell;
  std::string name = Normalised(cell);
  std::vector<std::string> words = Words(cell);
  int k = FieldNamed(name);
  if (k != 0 && k != field::kPhone && k != field::kComment) {
    if (!named[k - 1]) {
      named[k - 1] = true;
      column.role = Role::kField;
      column.field = k;
    }
    return column;
  }
  if (ReadAsAddress(words, column) || ReadAsBirthday(words, column)) return column;
  if (std::optional<CommentKind> kind = CommentKindNamed(name, words)) {
    column.role = Role::kComment;
    column.kind = *kind;
  } else if (NamesNumber(words) && !Has(words, {"type", "label"})) {
    column.role = Role::kNumber;
    for (const std::string& word : words) {
      if (OneOf(word, {"phone", "telephone", "tel", "number", "value"})) continue;
      if (!column.type.empty()) column.type += ' ';
      column.type += word;
    }
  } else if (NamesNumber(words)) {
    column.role = Role::kNumberType;
  }
  return column;
}

}  // namespace

std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header) {
  CsvColumns result;
  std::array<bool, kFieldCount> named{};
  bool namesAny = false;
  for (const std::string& cell : header) result.columns.push_back(ColumnNamed(cell, named));
  // "Phone 1 - Type" (or "- Label") says, row by row, what "Phone 1 - Value" is.
  for (std::size_t t = 0; t < result.columns.size(); ++t) {
    if (result.columns[t].role != Role::kNumberType) continue;
    std::string wanted = Normalised(result.columns[t].name);
    std::size_t at = wanted.rfind("type");
    std::size_t length = 4;
    if (at == std::string::npos) {
      at = wanted.rfind("label");
      length = 5;
    }
    if (at == std::string::npos) continue;
    wanted.replace(at, length, "value");
    for (CsvColumn& column : result.columns) {
      if (column.role == Role::kNumber && Normalised(column.name) == wanted) {
        column.typeColumn = static_cast<int>(t);
        column.type.clear();
      }
    }
  }
  for (CsvColumn& column : result.columns) {
    if (column.role == Role::kNumberType) {
      bool pairs = false;
      for (const CsvColumn& other : result.columns) {
        pairs = pairs || (other.typeColumn >= 0 && &result.columns[other.typeColumn] == &column);
      }
      if (!pairs) column.role = Role::kIgnored;
    }
    // A header that ends in a comma has an empty last cell, which names nothing at all.
    if (column.role == Role::kIgnored && HasText(column.name)) {
      result.ignored.push_back(column.name);
    }
    namesAny = namesAny || column.role == Role::kField || column.role == Role::kNumber ||
               column.role == Role::kAddress;
  }
  if (!namesAny) return std::nullopt;
  return result;
}

Contact ContactOfRow(const CsvColumns& columns, const CsvRow& row) {
  Contact contact;
  std::vector<RowAddress> addresses;
  auto addressNamed = [&](const std::string& name) -> RowAddress& {
    for (RowAddress& address : addresses) {
      if (address.name == name) return address;
    }
    addresses.push_back({name, {}, {}});
    return addresses.back();
  };
  std::array<std::string, 3> birth;
  bool birthColumns = false;
  for (std::size_t c = 0; c < row.cells.size() && c < columns.columns.size(); ++c) {
    const CsvColumn& column = columns.columns[c];
    const std::string& cell = row.cells[c];
    switch (column.role) {
      case Role::kField:
        contact.fields[column.field - 1] = cell;
        break;
      case Role::kNumber: {
        std::string type = column.type;
        if (column.typeColumn >= 0 &&
            static_cast<std::size_t>(column.typeColumn) < row.cells.size()) {
          // Google marks the first number with "* ".
          type = Lower(row.cells[column.typeColumn]);
          if (type.starts_with("* ")) type.erase(0, 2);
        }
        for (const std::string& number : Values(cell)) contact.numbers.push_back({number, type});
        break;
      }
      case Role::kComment:
        if (column.kind == CommentKind::kNote) {
          if (HasText(cell)) contact.parts.push_back({column.kind, column.name, cell});
        } else if (column.kind != CommentKind::kBirthday || !IsNoDate(cell)) {
          for (const std::string& value : Values(cell)) {
            contact.parts.push_back({column.kind, column.name, value});
          }
        }
        break;
      case Role::kAddress:
        addressNamed(column.address).parts[static_cast<int>(column.part)] = cell;
        break;
      case Role::kAddressType: {
        std::string type = cell;
        if (type.starts_with("* ")) type.erase(0, 2);
        addressNamed(column.address).type = type;
        break;
      }
      case Role::kBirthday:
        birthColumns = true;
        birth[static_cast<int>(column.datePart)] = cell;
        break;
      case Role::kNumberType:
      case Role::kIgnored:
        break;
    }
  }
  ChooseAddress(addresses, contact);
  if (birthColumns && std::any_of(birth.begin(), birth.end(), HasText)) {
    if (std::optional<std::string> date = DateOf(birth)) {
      contact.parts.push_back({CommentKind::kBirthday, "the birthday", *date});
    } else {
      contact.notKept.push_back("Birth Year, Birth Month and Birth Day that make no date");
    }
  }
  return contact;
}

}  // namespace bluefern
