// The program's side of the numbers module (numbers_module.h): each call loads the module the
// first time and goes to its worker.
#include "numbers/dial_digits.h"
#include "numbers/numbers_module.h"
#include "numbers/region.h"
#include "numbers/stored_form.h"
#include "platform/modules.h"

namespace bluefern {
namespace {

// Looked up once: a loaded module stays until the program ends (platform/modules.h), and a
// failed load throws, so that the next call tries again.
const NumbersEntries& Library() {
  static const NumbersEntries& entries =
      *ModuleEntry<const NumbersEntries>(kNumbersModule, kNumbersEntriesSymbol);
  return entries;
}

}  // namespace

DialedNumber DialDigits(std::string_view stored, const DialContext& context) {
  return Library().dialDigits(stored, context);
}

std::optional<std::string> ShortestStoredForm(std::string_view number,
                                              const std::optional<Region>& region,
                                              const std::optional<Region>& country) {
  return Library().shortestStoredForm(number, region, country);
}

bool KnownRegion(const Region& region) { return Library().knownRegion(region); }

}  // namespace bluefern
