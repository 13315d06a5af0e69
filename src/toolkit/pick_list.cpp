/*
 * Shows a scrolling menu over the screen and reports which item was picked. PickList copies the
 * items on offer, has LayOutPickList turn text rows and columns into pixel rectangles, saves the
 * screen below unless told not to, draws the panels and hands over to Menu. Menu's loop turns keys
 * and pointer presses into moves of the bar until Enter or Esc ends it, and its result from 1, or
 * 0, becomes choice and status. The pointer is hidden around drawing and shown while the loop
 * waits. The clock ticker outlives the single call.
 */
#include "toolkit/pick_list.h"

#include <algorithm>
#include <memory>

#include "platform/files/files.h"
#include "platform/display/keys.h"
#include "platform/display/palette.h"
#include "platform/display/pointer_guard.h"
#include "toolkit/panel.h"
#include "toolkit/text.h"

namespace bluefern {
namespace {

constexpr int kRepeatTicks = 3;  // an arrow held down moves after 3 ticks, then 3 more
// After this many waits an arrow still held moves the bar on every pass of the loop, with no
// further delay.
constexpr int kWaitedRepeats = 2;
// Must match the width of the shadow DrawPanel draws, since the saved rectangle is sized by it.
constexpr int kShadowWidth = 6;
const char kUpSign[] = "\x18";
const char kDownSign[] = "\x19";
const char kEnterSign[] = "\x1b\xd9";

enum class Move { kNone, kUp, kDown };

// An arrow or the Enter sign: drawn in 8 x 16 cells on the face colour.
Button SignButton(const Rect& rect, Colour light, Colour fill, std::string_view sign, Point at) {
  Button button{rect, light, fill, fill, sign, at, kCellWidth};
  button.font = LabelFont::kCells;
  return button;
}

// The menu's last time seen, the one thing kept from one call to the next (for the clock
// display it was last used with).
ClockTicker& MenuTicker(ClockDisplay& clock) {
  // Rebuilt for a different display; otherwise the same ticker serves the next menu, with what it
  // remembers intact.
  static ClockDisplay* display = nullptr;
  static std::unique_ptr<ClockTicker> ticker;
  if (display != &clock || !ticker) {
    ticker = std::make_unique<ClockTicker>(clock);
    display = &clock;
  }
  return *ticker;
}

// Keeps 1 <= sel_ <= Visible() and 1 <= first_ <= Count() - Visible() + 1, so every row of the
// window has an item. It holds references to the items and the layout, which must outlive it.
class Menu {
 public:
  Menu(Platform& platform, ClockDisplay& clock, const std::vector<std::string>& items,
       const PickListLayout& layout, int topRow, int leftCol, int width)
      : platform_(platform),
        fb_(platform.Screen()),
        ticker_(MenuTicker(clock)),
        items_(items),
        layout_(layout),
        topRow_(topRow),
        leftCol_(leftCol),
        width_(width) {}

  // Waits for Enter or Esc; returns the chosen item's number from 1, or 0 for Esc.
  int Run() {
    bool pointer = platform_.MouseReset() != 0;
    DrawWindow();
    bool chosen = false;
    {
      // The inner block ends this before Choose or Cancel draws, because drawing needs the pointer
      // hidden.
      PointerShown waiting(platform_);
      chosen = WaitForEnterOrEsc(pointer);
    }
    return chosen ? Choose() : Cancel();
  }

 private:
  // Moves the bar as asked until Enter (true) or Esc (false).
  bool WaitForEnterOrEsc(bool pointer) {
    // Counts the delayed moves of the present press; a pass with no arrow pressed sets it back to
    // 0.
    int repeats = 0;
    for (;;) {
      std::string key = UpperKey(platform_.PollKey());
      Move move = Move::kNone;
      bool onArrow = false;
      if (pointer) {
        PointerReading p = platform_.MouseState();
        if (p.LeftAlone()) {
          // A press on Esc or Enter stands in for the key and replaces one typed in the same pass.
          if (layout_.esc.rect.Contains(p.at)) key = std::string(1, kKeyEsc);
          if (layout_.enter.rect.Contains(p.at)) key = std::string(1, kKeyEnter);
          if (layout_.up.rect.Contains(p.at)) move = Move::kUp;
          if (layout_.down.rect.Contains(p.at)) move = Move::kDown;
          onArrow = move != Move::kNone;
        }
      }
      // While an arrow button is held, a key read in the same pass is dropped, Enter and Esc
      // included.
      if (onArrow) {
        if (repeats < kWaitedRepeats) {
          platform_.WaitTicks(kRepeatTicks);
          ++repeats;
        }
      } else {
        repeats = 0;
        if (key == std::string(1, kKeyEnter)) return true;
        if (key == std::string(1, kKeyEsc)) return false;
        if (key == ExtendedKey(kScanDown)) move = Move::kDown;
        if (key == ExtendedKey(kScanUp)) move = Move::kUp;
      }
      if (move == Move::kDown) Down();
      if (move == Move::kUp) Up();
      ticker_.Tick(platform_);
      if (key.empty()) platform_.Idle();
    }
  }

  int Visible() const { return layout_.visible; }
  int Count() const { return static_cast<int>(items_.size()); }

  // Pads or cuts to the width of the first item, so a redrawn row fully covers the text it
  // replaces.
  std::string Padded(int item) const {
    std::string text = items_[item - 1];
    text.resize(static_cast<std::size_t>(width_), ' ');
    return text;
  }

  void DrawItem(int row, Colour fg, Colour bg) {
    TextAtCell(fb_, Padded(first_ + row - 1), {topRow_ + row - 1, leftCol_ + 1}, fg, bg);
  }

  void DrawButtons() {
    for (const Button* b : {&layout_.up, &layout_.down, &layout_.enter, &layout_.esc}) {
      DrawButton(fb_, *b, false);
    }
  }

  // Also draws the buttons unpressed, which ends the pressed look that Down and Up begin with.
  void DrawWindow() {
    for (int row = 1; row <= Visible(); ++row) DrawItem(row, kLightGrey, kBlack);
    DrawItem(sel_, kLightGrey, kRed);
    DrawButtons();
  }

  void Down() {
    PointerHidden hidden(platform_);
    DrawButton(fb_, layout_.down, true);
    // With 8 items in 5 rows, moving down from row 5 with first_ = 1 gives first_ = 2 and sel_ =
    // 5, so the list scrolls under a bar that stays put. At first_ = 4 the same step gives 5 + 5 -
    // 1 = 9 > 8 and is undone below.
    if (++sel_ > Visible()) {
      ++first_;
      sel_ = Visible();
    }
    if (first_ + Visible() - 1 > Count()) {
      // Past the last item: the bar stays where it was.
      --first_;
      DrawButtons();
      return;
    }
    DrawWindow();
  }

  void Up() {
    PointerHidden hidden(platform_);
    DrawButton(fb_, layout_.up, true);
    // The mirror of Down: above row 1 the window scrolls back one item, and at the first item
    // first_ returns from 0 to 1.
    if (--sel_ < 1) {
      --first_;
      sel_ = 1;
    }
    if (first_ < 1) {
      first_ = 1;
      DrawButtons();
      return;
    }
    DrawWindow();
  }

  int Choose() {
    DrawButton(fb_, layout_.enter, true);
    // Both parts count from 1, hence the - 1: first_ = 4 and sel_ = 5 give item 8.
    return first_ + sel_ - 1;
  }

  int Cancel() {
    DrawButton(fb_, layout_.esc, true);
    return 0;
  }

  Platform& platform_;
  Framebuffer& fb_;
  ClockTicker& ticker_;
  const std::vector<std::string>& items_;
  const PickListLayout& layout_;
  int topRow_, leftCol_, width_;
  int first_ = 1;  // the item on the window's first row
  int sel_ = 1;    // the selected row of the window
};

}  // namespace

// For n = 10, w = 20, topRow = 5, leftCol = 10 and bottomRow = 12, x0 is 80, y0 is 16 * 12 = 192
// and 7 rows show, text rows 5 to 11. bottomRow must be greater than topRow for any row to show.
PickListLayout LayOutPickList(int n, int w, int topRow, int leftCol, int bottomRow) {
  PickListLayout l;
  l.x0 = 8 * leftCol;
  int lastRow = std::min(topRow + n, bottomRow);
  l.y0 = 16 * lastRow;
  l.visible = std::min(n, bottomRow - topRow);
  const int x0 = l.x0, y0 = l.y0;
  const int right = 8 * (leftCol + w);
  l.frame = {x0 - 15, 16 * topRow - 50, right + 15, y0 - 2};
  // The bar's shadow ends at x0 + 104, past right + 25 when items have 9 characters or fewer.
  l.bar = {x0 - 15, y0, x0 + 98, y0 + 45};
  // Narrow items would leave the button bar and its shadow outside the saved rectangle.
  l.saved = {x0 - 15, 16 * topRow - 50, std::max(right + 25, l.bar.right + kShadowWidth), y0 + 55};
  const int top = y0 + 10, bottom = y0 + 35, signY = y0 + 16;
  l.up = SignButton({x0 - 5, top, x0 + 12, bottom}, kWhite, kLightGrey, kUpSign, {x0, signY});
  l.down =
      SignButton({x0 + 13, top, x0 + 30, bottom}, kWhite, kLightGrey, kDownSign, {x0 + 18, signY});
  l.enter = SignButton({x0 + 31, top, x0 + 56, bottom}, kLightGreen, kGreen, kEnterSign,
                       {x0 + 36, signY});
  l.esc = {{x0 + 57, top, x0 + 87, bottom}, kLightRed, kRed, kRed, "Esc", {x0 + 62, y0 + 18}, 7};
  return l;
}

void PickList(Platform& platform, ClockDisplay& clock, const std::vector<std::string>& items,
              const std::string& title, int& choice, std::string& picked, int& status, int topRow,
              int leftCol, int bottomRow) {
  Framebuffer& fb = platform.Screen();
  PointerHidden hidden(platform);
  // Items past the first choice are left out; a choice above the list's size is cut to it.
  std::vector<std::string> shown(items.begin(),
                                 items.begin() + std::min<std::size_t>(items.size(), choice));
  if (shown.empty()) ProgrammingError("a pick list needs at least one item");
  const int width = static_cast<int>(shown.front().size());
  PickListLayout layout =
      LayOutPickList(static_cast<int>(shown.size()), width, topRow, leftCol, bottomRow);
  // Read now because status is overwritten with the result before the screen is put back.
  const bool save = status != -1;
  PixelBlock under;
  const Rect& s = layout.saved;
  if (save) under = fb.SaveRect(s);
  DrawPanel(fb, layout.frame, kLightGrey, kDarkGrey, kBlack, kRed, kBlack);
  DrawPanel(fb, layout.bar, kLightGrey, kDarkGrey, kBlack, kBlue, kBlack);
  TextAt(fb, title, {layout.x0, 16 * topRow - 37}, kLightBlue, kBlack);

  Menu menu(platform, clock, shown, layout, topRow, leftCol, width);
  int chosen = menu.Run();
  if (chosen > 0) {
    const std::string& text = shown[chosen - 1];
    // For an all-blank item the search returns npos, on which substr would throw; the min makes it
    // the text's length, so picked becomes empty.
    picked = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    status = 1;
  } else {
    status = 0;
  }
  choice = chosen;
  if (save) fb.RestoreRect(s.TopLeft(), under);
}

}  // namespace bluefern
