#include "exchange/contact.h"

#include <algorithm>

#include "exchange/charset.h"
#include "numbers/country.h"
#include "numbers/number_text.h"
#include "numbers/stored_form.h"

namespace bluefern {

// Numbers and parts are joined into a copy's Phone and Comment, so a contact holding only a note
// is not empty; a number's type alone does not count. The call is qualified because the member
// hides the free function.
bool Contact::IsEmpty() const {
  EntryValues all = fields;
  for (const PhoneNumber& number : numbers) all[field::kPhone - 1] += number.number;
  for (const CommentPart& part : parts) all[field::kComment - 1] += part.text;
  return bluefern::IsEmpty(all);
}

bool FitsPhoneField(const std::string& number) {
  return Cp437FromUtf8(number).size() <= static_cast<std::size_t>(kFields[field::kPhone - 1].width);
}

FittedNumber FitPhoneNumber(const std::string& number, const std::optional<Region>& region,
                            const std::optional<Region>& country) {
  using How = FittedNumber::How;
  const std::size_t width = static_cast<std::size_t>(kFields[field::kPhone - 1].width);
  if (FitsPhoneField(number)) return {number, How::kAsWritten};
  std::optional<std::string> form = ShortestStoredForm(number, region, country);
  if (!form) {
    form = number;
    std::erase_if(*form, IsVisualSeparator);
  }
  if (Cp437FromUtf8(*form).size() <= width) return {*form, How::kShortened};
  // A number of the entry's country in that country's national form, which Dial reads there
  // (its extension kept: "03012345678x99" for Germany's 030 12345678 x99 from the US), where
  // it reads back as the same number.
  if (country && country != region) {
    std::optional<std::string> national = ShortestStoredForm(number, country, country);
    if (national && Cp437FromUtf8(*national).size() <= width &&
        ShortestStoredForm(*national, region, country) == form) {
      return {*national, How::kShortened};
    }
  }
  // Cut, an extension goes first and whole: the number before it still dials.
  std::size_t extension = form->find('x');
  if (extension != std::string::npos && extension <= width) form->resize(extension);
  return {*form, How::kCut};
}

std::vector<ContactEntry> EntriesOf(const Contact& contact, const std::optional<Region>& region) {
  const std::size_t width = static_cast<std::size_t>(kFields[field::kComment - 1].width);
  std::vector<CommentPart> parts = contact.parts;
  std::stable_sort(parts.begin(), parts.end(), [](const CommentPart& a, const CommentPart& b) {
    return a.kind < b.kind;
  });
  std::vector<PhoneNumber> numbers = contact.numbers;
  if (numbers.empty()) numbers.push_back({});
  // Looked up as the entry will hold it, so that Dial reads its numbers in the same country;
  // only for a number that has to be read to fit.
  const bool anyTooLong = std::any_of(numbers.begin(), numbers.end(), [](const PhoneNumber& n) {
    return !FitsPhoneField(n.number);
  });
  const std::optional<Region> country =
      anyTooLong ? RegionOfCountryField(Cp437FromUtf8(contact.fields[field::kCountry - 1]))
                 : std::nullopt;
  std::vector<ContactEntry> entries;
  for (const PhoneNumber& number : numbers) {
    ContactEntry entry{contact.fields, {}};
    FittedNumber fitted = FitPhoneNumber(number.number, region, country);
    entry.values[field::kPhone - 1] = fitted.text;
    entry.numberShortened = fitted.how == FittedNumber::How::kShortened;
    entry.numberCut = fitted.how == FittedNumber::How::kCut;
    std::string comment;
    std::size_t used = 0;  // in code page 437 characters, as the field counts them
    auto add = [&](const std::string& name, const std::string& text) {
      if (text.empty()) return;
      std::size_t start = used == 0 ? 0 : used + 2;
      std::size_t end = start + Cp437FromUtf8(text).size();
      if (start >= width) {
        entry.leftOut.push_back(name + " left out");
      } else if (end > width) {
        entry.leftOut.push_back(name + " cut short");
      }
      if (used > 0) comment += "; ";
      comment += text;
      used = end;
    };
    if (entry.numberCut) add("the whole number", number.number);
    add("the type of number", number.type);
    for (const CommentPart& part : parts) add(part.name, part.text);
    entry.values[field::kComment - 1] = comment;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace bluefern
