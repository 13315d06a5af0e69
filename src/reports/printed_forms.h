// The printed forms, as lines of text: the twelve-line list entry, the six-line mailing label
// and the test label that has a label's shape. Every field is printed trimmed of its blanks;
// other bytes, NUL included, go out as they are stored. No line is over 79 characters.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kReports);

#include <string>
#include <vector>

#include "store/phone_record.h"

namespace bluefern {

inline constexpr std::size_t kLongestPrintedLine = 79;
inline constexpr int kListEntryLines = 12;
inline constexpr int kLabelLines = 6;
// A printed page: five list entries (60 lines), then six empty lines, 66 lines in all.
inline constexpr int kEntriesPerPage = 5;
inline constexpr int kPageGapLines = 6;

// Two empty lines, a rule of 79 hyphens, FirstName, LastName, Address1, Address2,
// "City,  State   Zip", Country, Phone, Comment, and the rule again.
std::vector<std::string> ListEntryLines(const PhoneRecord& entry);
// "FirstName LastName", Address1, Address2, "City, State   Zip", Country, an empty line.
std::vector<std::string> LabelLines(const PhoneRecord& entry);
// A label of the field names, for lining up the label stock.
std::vector<std::string> TestLabelLines();

}  // namespace bluefern
