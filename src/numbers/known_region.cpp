// LibraryKnownRegion: KnownRegion (region.h) as the numbers module answers it, from the
// library's metadata; region.cpp holds the rest of Region, which the program and the module
// share.
#include "numbers/library_number.h"
#include "numbers/numbers_module.h"

namespace bluefern {

bool LibraryKnownRegion(const Region& region) {
  return PhoneLibrary().GetCountryCodeForRegion(region.Code()) != 0;
}

}  // namespace bluefern
