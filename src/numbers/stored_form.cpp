// LibraryShortestStoredForm: what ShortestStoredForm (stored_form.h) promises, worked out by
// the library.
#include "numbers/library_number.h"
#include "numbers/numbers_module.h"

namespace bluefern {

std::optional<std::string> LibraryShortestStoredForm(std::string_view number,
                                                     const std::optional<Region>& region,
                                                     const std::optional<Region>& country) {
  using i18n::phonenumbers::PhoneNumberUtil;
  std::optional<ReadNumber> read = ReadWrittenNumber(number, region, country);
  if (!read) return std::nullopt;
  std::string form;
  if (region && read->region == region->Code()) {
    std::string national;
    // A carrier code the number was written with is dialed with it, so it is kept.
    PhoneLibrary().FormatNationalNumberWithPreferredCarrierCode(read->number, "", &national);
    form = DigitsOf(national);
  } else {
    PhoneLibrary().Format(read->number, PhoneNumberUtil::E164, &form);
  }
  if (!read->extension.empty()) form += "x" + read->extension;
  return form;
}

}  // namespace bluefern
