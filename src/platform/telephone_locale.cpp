#include "platform/telephone_locale.h"

#include <langinfo.h>
#include <locale.h>

namespace bluefern {

std::string TelephoneLocaleName() {
  // A locale object of its own, so that the program's global locale stays "C".
  locale_t locale = newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return "";
  std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TELEPHONE), locale);
  freelocale(locale);
  return name;
}

}  // namespace bluefern
