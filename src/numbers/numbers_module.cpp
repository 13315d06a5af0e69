// The numbers module's entries (numbers_module.h, platform/modules.h); the only symbols it
// exports.
#include "numbers/numbers_module.h"

#include "platform/modules.h"

BLUEFERN_MODULE_VERSION_TEXT

extern "C" __attribute__((visibility("default")))
const bluefern::NumbersEntries bluefern_numbers_entries{&bluefern::LibraryDialDigits,
                                                        &bluefern::LibraryShortestStoredForm,
                                                        &bluefern::LibraryKnownRegion};
