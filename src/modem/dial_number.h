// Dialing one telephone number: the dialing box, the dial command to the modem, the line
// left to the user until a key or a pointer button, then the reset command.
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kModem);

#include <optional>
#include <string>
#include <string_view>

#include "numbers/region.h"
#include "toolkit/text.h"
#include "toolkit/ui.h"

namespace bluefern {

// The dialing box draws the number from x = 260, a glyph every 10 pixels, inside the well
// that ends at x = 530: so many characters of a number are seen whole there.
inline constexpr int kDialedNumberX = 260;
inline constexpr int kDialedNumberStep = 10;
inline constexpr int kDialingWellRight = 530;
inline constexpr std::size_t kDialingBoxCharacters =
    (kDialingWellRight - kDialedNumberX - kCellWidth) / kDialedNumberStep + 1;

// Trims the blanks off number (in the caller's variable), shows it in the dialing box, sends
// DialPrefix + the number's digits as dialed from `from` (DialDigits; a number in national
// form read in the country that country, the Country field of the entry the number is from,
// names: RegionOfCountryField) + DialSuffix + CR on the
// port that VMODEM.DAT names (the defaults without it), waits for a key (taken and dropped) or
// any pointer button and its release, then sends ResetCommand + CR and closes the port. When
// the digits differ from the number as stored, the box shows them under it. Control bytes
// (below 32, and 127) of the number and of the settings, and a ";" of the number, are left out
// of what is sent, so that a damaged phone book or VMODEM.DAT cannot end the dial command and
// slip in a modem command of its own. FailureFlag is cleared before the port is opened; a port
// that cannot be opened or written throws PlatformFailure for the failure trap. Pre: pointer
// hidden, files closed. Returns with the pointer hidden. When the program is asked to quit
// during the wait, the reset is sent before QuitRequested passes on.
void DialNumber(Ui& ui, int& FailureFlag, std::string& number, const std::optional<Region>& from,
                std::string_view country);

}  // namespace bluefern
