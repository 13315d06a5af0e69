#include "toolkit/field_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "toolkit/field_rules.h"

namespace bluefern {
namespace {

// ---------------------------------------------------------------------------------------
// The pure rules, table-driven.

// Splits "ab{Backspace}{#25}" into key strings: plain characters are typed, braces hold a
// key name as scripts spell it.
std::vector<std::string> Keys(const std::string& sequence) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] != '{') {
      keys.emplace_back(1, sequence[i]);
      continue;
    }
    std::size_t close = sequence.find('}', i);
    std::string key = KeyFromName(sequence.substr(i + 1, close - i - 1));
    EXPECT_FALSE(key.empty()) << "bad key name in " << sequence;
    keys.push_back(key);
    i = close;
  }
  return keys;
}

const ExitKeys kAllExits{1, 1, 1, 1, 1, 1, 1};
const ExitKeys kNoExits{0, 0, 0, 0, 0, 0, 0};

struct EditCase {
  std::string mask;
  std::string text;  // incoming value
  std::string keys;
  std::string wantText;
  int wantPos;  // where the cursor waits afterwards; ignored once the edit has ended
  int wantExit = kExitNone;
  int caseMode = 0;
};

// Runs the keys as EditField does: the cursor settled on entry, one ApplyKey per key, no key
// after the one that ends the edit.
void ExpectEdit(const EditCase& c, const ExitKeys& exits = kAllExits) {
  SCOPED_TRACE("mask \"" + c.mask + "\", text \"" + c.text + "\", keys \"" + c.keys +
               "\", caseMode " + std::to_string(c.caseMode));
  FieldState state{FitToMask(c.text, c.mask), SettleCursor(c.mask, 1)};
  std::vector<std::string> keys = Keys(c.keys);
  int exitCode = kExitNone;
  std::size_t used = 0;
  while (used < keys.size() && exitCode == kExitNone) {
    exitCode = ApplyKey(state, c.mask, c.caseMode, exits, keys[used++]);
  }
  EXPECT_EQ(used, keys.size()) << "the edit ended early";
  EXPECT_EQ(state.text, c.wantText);
  EXPECT_EQ(exitCode, c.wantExit);
  if (exitCode == kExitNone) {
    EXPECT_EQ(state.pos, c.wantPos);
  }
}

TEST(FieldRulesTest, FitsTextToMaskAndMergesLiterals) {
  struct Case {
    std::string mask, text, want;
  } cases[] = {
      {"#####", "abcdefg", "abcde"},  // cut
      {"#####", "ab", "ab   "},       // padded
      {"#####", "", "     "},
      {"(###)", "", "(   )"},     // both parentheses shown
      {"(###)", "123", "(123)"},  // the text fills the input cells only
      {"(###)", "1234567", "(123)"},
      {"##/##", "1234", "12/34"},
      {"##/##", "(12)", "(1/2)"},  // incoming literals are data like any other
      {"", "abc", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitToMask(c.text, c.mask), c.want)
        << "mask \"" << c.mask << "\" text \"" << c.text << "\"";
  }
}

TEST(FieldRulesTest, TrimBlanksTakesOnlyBlanksFromTheEnds) {
  struct Case {
    std::string text, trimmed;
  };
  const Case cases[] = {
      {" A", "A"},
      {"A ", "A"},
      {"   ", ""},
      {"", ""},
      {" a b ", "a b"},
      {"\tx\t", "\tx\t"},
      {std::string("\0 ", 2), std::string(1, '\0')},
      {"  New  York  ", "New  York"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << "'" << c.text << "'";
}

TEST(FieldRulesTest, SettleMovesCursorOntoInputCells) {
  struct Case {
    std::string mask;
    int pos, want;
  } cases[] = {
      // Past the end of a mask without literals: back onto the last cell.
      {"#####", 3, 3},
      {"#####", 6, 5},
      // With literals: forwards over them, and back from the end when none follows.
      {"(###)", 1, 2},
      {"(###)", 5, 4},
      {"(###)", 6, 4},
      {"##-##", 3, 4},
      {"###--", 4, 3},
      {"#-#-", 2, 3},
      {"#-#-", 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettleCursor(c.mask, c.pos), c.want) << "mask \"" << c.mask << "\" pos " << c.pos;
  }
}

TEST(FieldRulesTest, MaskAcceptanceAtTheBoundaries) {
  struct Case {
    char mask, typed;
    bool want;
  } cases[] = {
      {'#', ' ', true},  {'#', '~', true},  {'#', 127, true},  {'#', '\xC8', true},
      {'9', '9', true},  {'9', ':', false}, {'9', '/', true},  {'9', 127, false},
      {'0', '0', true},  {'0', '1', false}, {'0', '!', true},  {'0', 8, true},
      {'@', 'A', true},  {'@', 'z', true},  {'@', '[', false}, {'@', '`', false},
      {'@', '{', false}, {'@', '5', false}, {'@', ' ', true},  {'@', 8, true},
      {'@', 127, false}, {'*', 'y', true},  {'*', 'N', true},  {'*', 'M', false},
      {'*', ' ', true},  {'*', 8, false},   {'|', 'm', true},  {'|', 'F', true},
      {'|', 'Y', false}, {'|', 127, false}, {'(', '(', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskAccepts(c.mask, c.typed), c.want)
        << "mask '" << c.mask << "' typed code "
        << static_cast<int>(static_cast<unsigned char>(c.typed));
  }
}

// A "&" cell stores the code page 437 letters as well as blank to "~"; a "#" cell only blank
// to "~", and the other cells and the codes around the two letter ranges store nothing.
TEST(FieldRulesTest, LetterCellStoresCodePageLetters) {
  struct Case {
    char mask;
    int code;
    bool want;
  } cases[] = {
      {'&', 31, false},  {'&', 32, true},  {'&', 126, true},  {'&', 127, false}, {'&', 128, true},
      {'&', 130, true},  {'&', 165, true}, {'&', 166, false}, {'&', 200, false}, {'&', 223, false},
      {'&', 224, true},  {'&', 235, true}, {'&', 236, false}, {'&', 254, false}, {'&', 255, false},
      {'#', 32, true},   {'#', 126, true}, {'#', 127, false}, {'#', 128, false}, {'#', 130, false},
      {'#', 165, false}, {'#', 224, false}, {'#', 235, false}, {'@', 130, false}, {'@', 'a', true},
      {'9', 130, false}, {'*', 154, false}, {'|', 224, false}, {'(', 130, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskStores(c.mask, static_cast<char>(c.code)), c.want)
        << "mask '" << c.mask << "' typed code " << c.code;
  }
  const EditCase edits[] = {
      // Mller with u-umlaut (129) and e-acute (130), then Backspace over them.
      {"&&&&&&", "", "M{#129}ller", "M\x81ller", 6},
      {"&&&&", "", "{#130}{#165}{#224}{#235}", "\x82\xA5\xE0\xEB", 4},
      {"&&&&", "", "{#166}{#236}{#223}a", "a   ", 2},
      {"&&&&", "", "{#130}{#130}{Backspace}", "\x82\x82  ", 2},
      {"&&&&", "", "{#130}{#130}{Backspace}{Backspace}", "\x82   ", 1},
      {"&&&&", "", "{#154}x", "\x9AX  ", 3, kExitNone, 1},  // case modes leave them alone
      {"####", "", "{#130}{#224}5", "5   ", 2},
      {"@@@@", "", "{#130}b", "b   ", 2},
      {"(&&)", "", "{#129}{#129}{#129}", "(\x81\x81)", 3},
  };
  for (const EditCase& c : edits) ExpectEdit(c);
}

TEST(FieldRulesTest, TypingOverwritesAndBackspaceErases) {
  const EditCase cases[] = {
      {"#####", "", "abc", "abc  ", 4},
      // The first Backspace only steps onto the third character, the second blanks it.
      {"#####", "", "abc{Backspace}", "abc  ", 3},
      {"#####", "", "abc{Backspace}{Backspace}", "ab   ", 2},
      {"#####", "", "abc{#127}{#127}", "ab   ", 2},
      // The last cell keeps being replaced and the cursor stays on it.
      {"###", "", "xyz", "xyz", 3},
      {"###", "", "xyzq", "xyq", 3},
      {"###", "", "xyzqr", "xyr", 3},
      {"###", "abc", "{Backspace}", "abc", 1},       // nothing to erase at cell 1
      {"###", "abc", "{End}{Backspace}", "ab ", 2},  // full field: blanks at once
      {"###", "abc", "Z", "Zbc", 2},
      {"###", "", "{#200}{#1}{#0}", "   ", 1},  // taken by "#", yet stored nowhere
      // Literals: never typed over, skipped by the cursor both ways.
      {"(###)", "", "abc", "(abc)", 4},
      {"(###)", "", "abcd", "(abd)", 4},
      {"##-##", "", "12", "12-  ", 4},
      {"##-##", "", "12{Backspace}", "12-  ", 2},
      {"##-##", "", "12{Backspace}{Backspace}", "1 -  ", 1},
      {"(###)", "abc", "{Backspace}", "( bc)", 2},  // from the first input cell: stays
  };
  for (const EditCase& c : cases) ExpectEdit(c);
}

TEST(FieldRulesTest, RestrictedCellsRefuseOtherCharacters) {
  const EditCase cases[] = {
      {"2", "", "3", " ", 1},
      {"2", "", "1", "1", 1},
      {"2", "", "2", "2", 1},
      {"9600", "", "9600", "9600", 4},
      {"9600", "", "2400", "2400", 4},
      {"9600", "", "1200", "1200", 4},
      {"9600", "", "97", "9   ", 2},  // second digit above 6 refused
      {"9600", "", "9601", "960 ", 4},
      {"9600", "", "9{#127}", "9   ", 2},       // 127 refused on a digit cell
      {"9600", "", "9{Backspace}", "9   ", 1},  // Backspace erases there
      {"@@@@", "", "a1b", "ab  ", 3},
      {"@@@@", "", "A Z", "A Z ", 4},
      {"@@@@", "", "ab{#127}", "ab  ", 3},
      {"@@@@", "", "ab{Backspace}", "ab  ", 2},
      {"****", "", "yNxn", "yNn ", 4},
      {"||||", "", "mFym", "mFm ", 4},
      {"*|", "", "y ", "y ", 2},
      // Yes/no and male/female cells: Backspace does nothing, Left still moves.
      {"*|", "", "ym{Backspace}", "ym", 2},
      {"*|", "", "ym{#127}", "ym", 2},
      {"*|", "", "ym{Left}{Backspace}", "ym", 1},
  };
  for (const EditCase& c : cases) ExpectEdit(c);
}

TEST(FieldRulesTest, CaseModesApplyToStoredLetters) {
  const EditCase cases[] = {
      {"####", "", "aB1;", "AB1;", 4, kExitNone, 1},
      {"####", "", "aB1;", "ab1;", 4, kExitNone, 2},
      {"####", "", "aB1;", "aB1;", 4, kExitNone, 0},
      {"####", "", "aB1;", "aB1;", 4, kExitNone, 3},
      {"@@", "", "a", "A ", 2, kExitNone, 1},
      {"####", "abcd", "", "abcd", 1, kExitNone, 1},  // the incoming text is left as it is
  };
  for (const EditCase& c : cases) ExpectEdit(c);
}

TEST(FieldRulesTest, CursorMovement) {
  const EditCase cases[] = {
      {"#####", "ab", "{End}", "ab   ", 5},  // the last cell even when the text ends earlier
      {"#####", "ab", "{End}{Home}", "ab   ", 1},
      {"#####", "", "{Right}{Right}", "     ", 3},
      {"###", "", "{Right}{Right}{Right}{Right}", "   ", 3},
      {"###", "", "{Left}", "   ", 1},
      {"###", "", "ab{Left}{Left}x", "xb ", 2},
      {"(###)", "", "{Left}", "(   )", 2},
      {"(###)", "", "{Home}", "(   )", 2},
      {"(###)", "", "{End}", "(   )", 4},
      {"(###)", "", "{Right}{Right}{Right}", "(   )", 4},
      {"##-##", "", "{Right}{Right}", "  -  ", 4},
      {"##-##", "", "{End}{Left}{Left}", "  -  ", 2},         // over the dash in one step
      {"#####", "abc", "{Right}{Ins}{Del}{F1}", "abc  ", 2},  // Insert and Delete do nothing
      {"#####", "abc", "{Right}{Del}x", "axc  ", 3},
  };
  for (const EditCase& c : cases) ExpectEdit(c);
}

TEST(FieldRulesTest, ExitKeysWhenEnabled) {
  const EditCase cases[] = {
      {"###", "", "a{Up}", "a  ", 0, kExitUp},        {"###", "", "a{PgUp}", "a  ", 0, kExitPgUp},
      {"###", "", "a{Down}", "a  ", 0, kExitDown},    {"###", "", "a{PgDn}", "a  ", 0, kExitPgDn},
      {"###", "", "a{Enter}", "a  ", 0, kExitEnter},  {"###", "", "a{Tab}", "a  ", 0, kExitTab},
      {"###", "", "a{Esc}", "a  ", 0, kExitEsc},  // Esc keeps the edit
      {"###", "", "a{#254}", "a  ", 0, kExitPointer},
  };
  for (const EditCase& c : cases) ExpectEdit(c, kAllExits);
}

TEST(FieldRulesTest, DisabledExitKeysAreIgnored) {
  const EditCase cases[] = {
      {"###", "", "{Up}{PgUp}{Down}{PgDn}a", "a  ", 2},
      {"###", "", "{Enter}{Tab}{Esc}a", "a  ", 2},
      {"999", "", "{Enter}{Tab}{Esc}1", "1  ", 2},     // taken by a digit cell, but not stored
      {"###", "", "a{#254}", "a  ", 0, kExitPointer},  // the pointer always ends the edit
  };
  for (const EditCase& c : cases) ExpectEdit(c, kNoExits);

  // Only a flag of exactly 1 enables its key.
  ExpectEdit({"###", "", "{Esc}{Up}{Enter}a", "a  ", 2}, ExitKeys{2, 2, 2, 2, -1, 2, 2});
  ExpectEdit({"###", "", "a{Tab}", "a  ", 0, kExitTab}, ExitKeys{0, 0, 0, 0, 0, 1, 0});
}

TEST(FieldRulesTest, CtrlYClearsInputCellsOnly) {
  const EditCase cases[] = {
      {"#####", "abcde", "{End}{#25}", "     ", 1},
      {"(###)", "abc", "{End}{#25}", "(   )", 2},
      {"##-##", "1234", "{End}{#25}9", "9 -  ", 2},
  };
  for (const EditCase& c : cases) ExpectEdit(c);
}

// ---------------------------------------------------------------------------------------
// EditField on a headless screen, driven by a script.

constexpr int kRow = 5, kCol = 10;
constexpr int kEditBg = 4, kEditFg = 14, kDoneBg = 7, kDoneFg = 1;

// Headless, with a pointer, and a look at the screen each time the editor waits; it takes
// the changed rows as a window would.
class WatchingDevice : public Device {
 public:
  struct Sample {
    std::int64_t tick;
    bool changed;              // rows were written since the last sample
    int cursorCell, nextCell;  // bottom pixel row of cells 1 and 2 of the field
  };

  void Present(Framebuffer& screen) override {
    if (!clock_) return;
    int y = 16 * kRow - 1;
    samples_.push_back({TicksSinceMidnight(clock_->NowMs()), !screen.TakeChangedRows().IsEmpty(),
                        screen.Pixel({8 * (kCol - 1), y}).Index(),
                        screen.Pixel({8 * kCol + 3, y}).Index()});
  }
  std::string NextKey() override { return ""; }
  bool HasPointer() const override { return true; }
  PointerReading Pointer() override { return {}; }
  void ShowPointer(bool) override {}
  void WaitForInput(int) override {}
  bool CloseRequested() override { return false; }

  void Watch(Clock& clock) { clock_ = &clock; }
  const std::vector<Sample>& Samples() const { return samples_; }

 private:
  Clock* clock_ = nullptr;
  std::vector<Sample> samples_;
};

// Records the time of day at each refresh.
class FakeClock : public ClockDisplay {
 public:
  explicit FakeClock(Platform& platform) : platform_(platform) {}
  void ClockRefresh(std::string& text) override {
    text = platform_.TimeString();
    refreshes.push_back(text);
  }
  std::vector<std::string> refreshes;

 private:
  Platform& platform_;
};

struct Result {
  std::string text;
  int exitCode = -1;
};

class FieldEditorTest : public ::testing::Test {
 protected:
  FieldEditorTest() : device_(new WatchingDevice) {
    platform_ = std::make_unique<Platform>(std::unique_ptr<Device>(device_),
                                           MakeVirtualClock(*ParseCivil("2024-03-05 21:41:07")));
    platform_->SetGraphicsMode();
    platform_->MouseReset();
    platform_->MouseShow();  // as the forms have it while a field is edited
    clock_ = std::make_unique<FakeClock>(*platform_);
    editor_ = std::make_unique<FieldEditor>(*platform_, *clock_);
  }

  // A script that runs out makes the wait point throw, so an editor that keeps waiting
  // fails the test instead of hanging it.
  Result Edit(const std::string& script, std::string text, const std::string& mask) {
    platform_->AttachScript(std::make_unique<Script>(ParseScript(script, "test")));
    Result result;
    try {
      editor_->EditField(text, mask, 0, result.exitCode, kFormExits, {kRow, kCol},
                         {Colour(kEditBg), Colour(kEditFg), Colour(kDoneBg), Colour(kDoneFg)});
    } catch (const QuitRequested&) {
      ADD_FAILURE() << "EditField still waiting when the script ended:\n" << script;
    }
    result.text = text;
    return result;
  }

  // Every pixel of cells first..last of the field (from 1) is one of the given colours.
  void ExpectCells(int first, int last, const std::set<int>& colours) {
    const Framebuffer& fb = platform_->Screen();
    for (int y = 16 * (kRow - 1); y < 16 * kRow; ++y) {
      for (int x = 8 * (kCol + first - 2); x < 8 * (kCol + last - 1); ++x) {
        const int colour = fb.Pixel({x, y}).Index();
        ASSERT_TRUE(colours.count(colour))
            << "colour " << colour << " at (" << x << ", " << y << ")";
      }
    }
  }

  WatchingDevice* device_;  // owned by the platform
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<FakeClock> clock_;
  std::unique_ptr<FieldEditor> editor_;
};

TEST_F(FieldEditorTest, TakesABurstOfKeysAtOnceAndEndsInDoneColours) {
  std::int64_t startTick = platform_->Ticks();
  Result r = Edit("type abcd\nkey Backspace\nkey Backspace\nkey Enter\n", "", "######");
  EXPECT_EQ(r.exitCode, kExitEnter);
  EXPECT_EQ(r.text, "abc   ");
  // No clock time passes between keys that are already waiting.
  EXPECT_EQ(platform_->Ticks(), startTick);
  ExpectCells(1, 3, {kDoneFg, kDoneBg});
  ExpectCells(4, 6, {kDoneBg});  // blank cells, the cursor bar's last place among them
  ExpectCells(0, 0, {0});        // nothing drawn beside the field
  ExpectCells(7, 7, {0});
}

TEST_F(FieldEditorTest, LiteralsShownAndReturned) {
  Result r = Edit("key Left\ntype 12345\nkey Tab\n", "", "(###)");
  EXPECT_EQ(r.exitCode, kExitTab);
  EXPECT_EQ(r.text, "(125)");
}

TEST_F(FieldEditorTest, LeftButtonAloneEndsRightOrBothIgnored) {
  // The button is still held when the editor returns: it must not wait for the release.
  Result r = Edit("type ab\nclick 30 30 2\nclick 30 30 3\ntype c\npress 30 30 1\n", "", "#####");
  EXPECT_EQ(r.exitCode, kExitPointer);
  EXPECT_EQ(r.text, "abc  ");
  EXPECT_EQ(platform_->MouseState().buttons, 1);
}

TEST_F(FieldEditorTest, RefreshesClockOnlyWhenTheTimeChanges) {
  Result r = Edit("wait 1500\nkey Enter\n", "", "###");
  EXPECT_EQ(r.exitCode, kExitEnter);
  EXPECT_EQ(clock_->refreshes, (std::vector<std::string>{"21:41:07", "21:41:08"}));
  // The last time seen carries over to the next call: same second, no refresh.
  Edit("key Enter\n", "", "###");
  EXPECT_EQ(clock_->refreshes.size(), 2u);
}

TEST_F(FieldEditorTest, BlinksCursorBarWithTheTick) {
  device_->Watch(platform_->TimeSource());
  Result r = Edit("wait 600\nkey Esc\n", "", "###");
  EXPECT_EQ(r.exitCode, kExitEsc);
  const auto& samples = device_->Samples();
  ASSERT_GT(samples.size(), 20u);
  int colourOfParity[2] = {-1, -1};
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& s = samples[i];
    SCOPED_TRACE("sample " + std::to_string(i) + " tick " + std::to_string(s.tick));
    int parity = static_cast<int>(s.tick % 2);
    if (colourOfParity[parity] < 0) colourOfParity[parity] = s.cursorCell;
    EXPECT_EQ(s.cursorCell, colourOfParity[parity]);
    EXPECT_EQ(s.nextCell, kEditBg);  // the bar stands under the cursor cell only
    // The screen changes only when the bar's phase turns.
    if (i > 0 && samples[i - 1].tick % 2 == s.tick % 2) {
      EXPECT_FALSE(s.changed);
    }
  }
  std::set<int> seen{colourOfParity[0], colourOfParity[1]};
  EXPECT_EQ(seen, (std::set<int>{kEditBg, kEditFg}));
}

TEST_F(FieldEditorTest, MaskWithoutInputCellReturnsAsEsc) {
  Result r = Edit("", "abc", "-/-");
  EXPECT_EQ(r.exitCode, kExitEsc);
  EXPECT_EQ(r.text, "-/-");
  ExpectCells(1, 3, {kDoneFg, kDoneBg});
  r = Edit("", "abc", "");
  EXPECT_EQ(r.exitCode, kExitEsc);
  EXPECT_EQ(r.text, "");
}

}  // namespace
}  // namespace bluefern
