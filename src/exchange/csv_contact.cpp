/*
 * Works out what each column of a CSV file holds from its header cell, then applies that to the
 * rows. ColumnsOfHeader gives one CsvColumn per header cell, in the same order, and ContactOfRow
 * pairs cells with columns by index, so that order must not change between the two. Names are
 * compared in two shapes: Normalised runs a cell together to match whole names, and Words splits
 * it to find single words in it.
 */
#include "exchange/csv_contact.h"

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

// The words of a header cell, lower case: "Phone 1 - Value" is phone, 1, value.
std::vector<std::string> Words(std::string_view name) {
  // The list starts with one empty word, and a separator opens a new one only after a filled one,
  // so " - " makes no empty words. The last is dropped if nothing followed, and a cell without
  // letters or digits gives no words.
  std::vector<std::string> words(1);
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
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

// The field (1 to 10) a header cell names, or 0. Phone and Comment are read as a number and
// as a note, like the other columns of their kinds.
int FieldNamed(const std::string& name) {
  if (OneOf(name, {"givenname"})) return field::kFirstName;
  if (OneOf(name, {"familyname", "surname"})) return field::kLastName;
  for (int k = 1; k <= kFieldCount; ++k) {
    if (name == Normalised(kFields[k - 1].name)) return k;
  }
  return 0;
}

std::optional<CommentKind> CommentKindNamed(const std::string& name,
                                            const std::vector<std::string>& words) {
  // The joined name is searched because "E-mail" splits into the words e and mail. "Email 1 -
  // Value" becomes email1value and matches; "Email 1 - Type" contains email too, but its word type
  // keeps it out of Comment.
  if (name.find("email") != std::string::npos && !Has(words, {"type", "label"})) {
    return CommentKind::kEmail;
  }
  if (OneOf(name, {"company", "organization", "organisation", "org", "organization1name",
                   "companyname"})) {
    return CommentKind::kOrganisation;
  }
  if (OneOf(name, {"jobtitle", "organization1title", "position"})) return CommentKind::kTitle;
  if (OneOf(name, {"comment", "notes", "note"})) return CommentKind::kNote;
  if (OneOf(name, {"birthday", "bday", "dateofbirth", "birthdate"})) {
    return CommentKind::kBirthday;
  }
  if (OneOf(name, {"webpage", "website", "url", "homepage", "website1value", "web"})) {
    return CommentKind::kUrl;
  }
  return std::nullopt;
}

bool NamesNumber(const std::vector<std::string>& words) {
  // Whole words are compared, so "Business Fax" names a number and "Faxed by" does not.
  return Has(words, {"phone", "telephone", "tel", "mobile", "cell", "cellphone", "fax", "pager"});
}

}  // namespace

std::optional<CsvColumns> ColumnsOfHeader(const std::vector<std::string>& header) {
  CsvColumns result;
  std::array<bool, kFieldCount> named{};
  bool namesAny = false;
  for (const std::string& cell : header) {
    CsvColumn column;
    column.name = cell;
    std::string name = Normalised(cell);
    std::vector<std::string> words = Words(cell);
    int k = FieldNamed(name);
    // Phone and Comment pass on to the branches below, since a contact keeps them as lists of
    // numbers and parts. A second column of another field's name stops here and keeps the role
    // kIgnored, so the first one supplies the value.
    if (k != 0 && k != field::kPhone && k != field::kComment) {
      if (!named[k - 1]) {
        named[k - 1] = true;
        column.role = Role::kField;
        column.field = k;
      }
    } else if (std::optional<CommentKind> kind = CommentKindNamed(name, words)) {
      column.role = Role::kComment;
      column.kind = *kind;
    } else if (NamesNumber(words) && !Has(words, {"type", "label"})) {
      column.role = Role::kNumber;
      // The words that only say "this is a number" are dropped and the rest make the type:
      // "Business Fax" gives "business fax", "Mobile Phone" gives "mobile", and plain "Phone"
      // gives an empty type.
      for (const std::string& word : words) {
        if (OneOf(word, {"phone", "telephone", "tel", "number", "value"})) continue;
        if (!column.type.empty()) column.type += ' ';
        column.type += word;
      }
    } else if (NamesNumber(words)) {
      column.role = Role::kNumberType;
    }
    result.columns.push_back(std::move(column));
  }
  // "Phone 1 - Type" says, row by row, what "Phone 1 - Value" is.
  for (std::size_t t = 0; t < result.columns.size(); ++t) {
    if (result.columns[t].role != Role::kNumberType) continue;
    // "Phone 1 - Type" becomes phone1type and then phone1value, which is what "Phone 1 - Value"
    // normalises to. The number column's own type, "1" from its name, is cleared because the rows
    // now supply it.
    std::string wanted = Normalised(result.columns[t].name);
    std::size_t at = wanted.rfind("type");
    if (at == std::string::npos) continue;
    wanted.replace(at, 4, "value");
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
        // Typecolumn is an index into result.columns, which no longer grows here. A type column
        // that no number column points to has nothing to describe, so it joins the ignored ones
        // and is reported with them.
        pairs = pairs || (other.typeColumn >= 0 && &result.columns[other.typeColumn] == &column);
      }
      if (!pairs) column.role = Role::kIgnored;
    }
    if (column.role == Role::kIgnored) result.ignored.push_back(column.name);
    namesAny = namesAny || column.role == Role::kField || column.role == Role::kNumber;
  }
  // Columns for Comment alone are not enough: a header of just "Email" and "Notes" gives nothing,
  // and DetectFormat then does not take the file for CSV.
  if (!namesAny) return std::nullopt;
  return result;
}

Contact ContactOfRow(const CsvColumns& columns, const CsvRow& row) {
  Contact contact;
  for (std::size_t c = 0; c < row.cells.size() && c < columns.columns.size(); ++c) {
    const CsvColumn& column = columns.columns[c];
    const std::string& cell = row.cells[c];
    switch (column.role) {
      case Role::kField:
        contact.fields[column.field - 1] = cell;
        break;
      case Role::kNumber: {
        std::string type = column.type;
        // A row may be shorter than the header. If it ends before the type column, the number
        // keeps the column's type, which pairing left empty.
        if (column.typeColumn >= 0 && static_cast<std::size_t>(column.typeColumn) < row.cells.size()) {
          // Google marks the first number with "* ".
          type = Lower(row.cells[column.typeColumn]);
          if (type.starts_with("* ")) type.erase(0, 2);
        }
        // Google puts several numbers of one type into one cell, split by " ::: ".
        std::size_t from = 0;
        for (;;) {
          std::size_t split = cell.find(" ::: ", from);
          // In "555 ::: 556" the separator is at 3, so the first piece is "555" and the next
          // starts at 3 + 5 = 8. After the last separator split is npos, the count is huge and
          // substr stops at the cell's end. Blank pieces give no number, and all pieces share the
          // type.
          std::string number = cell.substr(from, split - from);
          if (number.find_first_not_of(" \t") != std::string::npos) {
            contact.numbers.push_back({number, type});
          }
          if (split == std::string::npos) break;
          from = split + 5;
        }
        break;
      }
      case Role::kComment:
        if (cell.find_first_not_of(" \t") != std::string::npos) {
          contact.parts.push_back({column.kind, column.name, cell});
        }
        break;
      case Role::kNumberType:
      case Role::kIgnored:
        break;
    }
  }
  return contact;
}

}  // namespace bluefern
