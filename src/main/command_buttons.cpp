/*
 * Ties key strings, pointer zones and commands together through one table. A poll's result goes
 * through ResolveKey, which replaces it with a button's key when that button is clicked, and
 * CommandForKey then maps the key to a command. A click at (540, 180), for example, falls inside
 * Insert's rectangle, becomes "I" and yields kInsert, just as typing the letter does.
 */
#include "main/command_buttons.h"

#include "form/record_form.h"
#include "platform/display/keys.h"
#include "platform/display/palette.h"

namespace bluefern {
namespace {

// The length is given explicitly because the first byte is NUL; built from the bare literal, the
// view would be empty.
constexpr std::string_view kUpKey{"\0H", 2};    // NUL + 72
constexpr std::string_view kDownKey{"\0P", 2};  // NUL + 80
constexpr std::string_view kPgUpKey{"\0I", 2};  // NUL + 73
constexpr std::string_view kPgDnKey{"\0Q", 2};  // NUL + 81

// These buttons carry no hot-key mark, since they stand for two-byte keys and not for a letter in
// their label.
constexpr Button MovementButton(Rect rect, std::string_view label, Point labelAt) {
  return {rect, kLightCyan, kCyan, kCyan, label, labelAt, 9};
}
// The letter buttons' labels and hot-key marks all start at x 528.
constexpr Button LetterButton(Rect rect, std::string_view label, int labelY, int step, int markY) {
  return {rect, kWhite, kLightGrey, kLightGrey, label, {528, labelY}, step, Point{528, markY}};
}

}  // namespace

// The rectangles written out here stack without gaps, each starting one pixel below the one
// before: PgUp ends at 148 and PgDn starts at 149. A change in one height therefore moves the
// buttons under it. Every key is non-empty, so an empty key string finds no command.
const std::array<CommandButton, kCommandCount> kCommandButtons = {{
    // The form's Esc, Up and Dn stand in the same places.
    {Command::kEsc, kFormButtons.esc, "\x1b"},
    {Command::kUp, kFormButtons.up, kUpKey},
    {Command::kDown, kFormButtons.down, kDownKey},
    {Command::kPgUp, MovementButton({520, 125, 584, 148}, "PgUp", {535, 133}), kPgUpKey},
    {Command::kPgDn, MovementButton({520, 149, 584, 172}, "PgDn", {535, 157}), kPgDnKey},
    {Command::kInsert, LetterButton({520, 173, 584, 193}, "Insert", 179, 8, 187), "I"},
    {Command::kChange, LetterButton({520, 194, 584, 214}, "Change", 200, 8, 208), "C"},
    {Command::kErase, LetterButton({520, 215, 584, 235}, "Erase", 221, 8, 229), "E"},
    {Command::kSort, LetterButton({520, 236, 584, 256}, "Sort", 242, 8, 250), "S"},
    {Command::kQuery, LetterButton({520, 257, 584, 277}, "Query", 263, 8, 271), "Q"},
    {Command::kMore, LetterButton({520, 278, 584, 298}, "More", 284, 8, 292), "M"},
    {Command::kDial, LetterButton({520, 299, 584, 325}, "Dial", 308, 8, 317), "D"},
    {Command::kParms, LetterButton({520, 326, 584, 352}, "Parms", 335, 9, 344), "P"},
}};

const CommandButton& ButtonFor(Command command) {
  for (const CommandButton& button : kCommandButtons) {
    if (button.command == command) return button;
  }
  return kCommandButtons[0];  // unreachable: every command has a button
}

std::optional<Command> CommandForKey(const std::string& key) {
  const std::string upper = UpperKey(key);
  for (const CommandButton& button : kCommandButtons) {
    // Compares whole strings, so the two-byte Down key, NUL and "P", is not mistaken for the "P"
    // of Parms.
    if (upper == button.key) return button.command;
  }
  return std::nullopt;
}

std::string ResolveKey(const std::string& polledKey, const PointerReading& pointer) {
  if (!pointer.LeftAlone()) return polledKey;
  for (const CommandButton& button : kCommandButtons) {
    // The conversion keeps the view's length, so the NUL in a movement key survives.
    if (button.look.rect.Contains(pointer.at)) return std::string(button.key);
  }
  return polledKey;
}

}  // namespace bluefern
