/*
 * Looks up terminal capabilities by name and hands them out as strings of their own. The forms
 * with parameters fetch the format through the plain one, then let tiparm fill it in.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace bluefern {

std::optional<std::string> TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr has two failure values: null for an absent capability, -1 for a name that is no
  // string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> TerminfoString(const char* name, int parameter) {
  std::optional<std::string> format = TerminfoString(name);
  if (!format) return std::nullopt;
  const char* value = tiparm(format->c_str(), parameter);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> TerminfoString(const char* name, int first, int second) {
  std::optional<std::string> format = TerminfoString(name);
  if (!format) return std::nullopt;
  // The result lies in ncurses' own buffer, hence the copy below.
  const char* value = tiparm(format->c_str(), first, second);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace bluefern
