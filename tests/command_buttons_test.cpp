// Keys and pointer zones of the button column.
#include "main/command_buttons.h"

#include <gtest/gtest.h>

namespace bluefern {
namespace {

const std::string kUp("\0H", 2), kDown("\0P", 2), kPgDn("\0Q", 2);

TEST(CommandButtonsTest, ZonesAreStrictAndTheZoneKeyWins) {
  const struct {
    std::string polled;
    int x, y, buttons;
    std::string want;
  } cases[] = {
      {"", 530, 110, 1, kUp},   // inside Up
      {"S", 530, 110, 1, kUp},  // a polled key loses to the zone
      {"", 552, 110, 1, ""},    // the seam between Up and Dn
      {"", 553, 110, 1, ""},    {"", 554, 110, 1, kDown}, {"", 551, 110, 1, kUp},
      {"", 520, 110, 1, ""},    // left border
      {"", 530, 101, 1, ""},    // top border
      {"", 530, 124, 1, ""},    // bottom border
      {"", 530, 110, 2, ""},    // right button
      {"S", 530, 110, 3, "S"},  // left with another button: the polled key stays
      {"", 521, 76, 1, "\x1b"}, {"", 583, 351, 1, "P"},   {"", 583, 352, 1, ""},
      {"", 530, 160, 1, kPgDn}, {"", 400, 200, 1, ""},  // the list, not a button
      {"", 530, 313, 1, "D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveKey(c.polled, {{c.x, c.y}, c.buttons}), c.want)
        << "at (" << c.x << ", " << c.y << ") buttons " << c.buttons;
  }
}

TEST(CommandButtonsTest, LettersWorkInEitherCase) {
  EXPECT_EQ(CommandForKey("q"), Command::kQuery);
  EXPECT_EQ(CommandForKey("Q"), Command::kQuery);
  EXPECT_EQ(CommandForKey("i"), Command::kInsert);
  EXPECT_EQ(CommandForKey("\x1b"), Command::kEsc);
  EXPECT_EQ(CommandForKey(kPgDn), Command::kPgDn);
  EXPECT_EQ(CommandForKey("x"), std::nullopt);
  EXPECT_EQ(CommandForKey(std::string("\0D", 2)), std::nullopt);  // F10 is not "D"
  for (const CommandButton& button : kCommandButtons) {
    EXPECT_EQ(ButtonFor(button.command).look.label, button.look.label);
  }
}

}  // namespace
}  // namespace bluefern
