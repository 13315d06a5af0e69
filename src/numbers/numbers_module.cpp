// The numbers module's entries (numbers_module.h, platform/modules.h); the only symbols it
// exports. Here the functions named are the module's own, which do the work.
#include "numbers/numbers_module.h"

#include "numbers/dial_digits.h"
#include "numbers/stored_form.h"
#include "platform/modules.h"

BLUEFERN_MODULE_VERSION_TEXT

extern "C" __attribute__((visibility("default")))
const bluefern::NumbersEntries bluefern_numbers_entries{
    &bluefern::DialDigits, &bluefern::ShortestStoredForm, &bluefern::KnownRegion};
