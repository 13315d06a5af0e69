/*
 * Prints a colour's index as an int, since a uint8_t would print as a character.
 */
#include "platform/display/palette.h"

#include <ostream>

namespace bluefern {

std::ostream& operator<<(std::ostream& out, Colour colour) {
  return out << "colour " << int{colour.Index()};
}

}  // namespace bluefern
