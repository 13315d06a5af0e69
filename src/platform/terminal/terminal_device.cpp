// The terminal backend: the screen as character cells (terminal_cells.h) in the terminal the
// program was started from, through ncurses (terminfo, keys, the mouse, sending only the
// cells that changed), or as pixels where the terminal shows them (terminal_pixels.h).
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/display/button_changes.h"
#include "platform/display/device.h"
#include "platform/display/device_modules.h"
#include "platform/failure.h"
#include "platform/display/keys.h"
#include "platform/display/palette.h"
#include "platform/modules.h"
#include "platform/session.h"
#include "platform/display/terminal_cells.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_pixels.h"
#include "platform/display/terminal_text.h"
#include "platform/terminal/terminfo.h"

namespace bluefern {
namespace {

// At most one frame per 16 ms, as the window.
constexpr int kFrameMs = 16;
// How long a lone Esc is waited on before it counts as Esc and not as the start of a key's
// escape sequence or of Alt+key.
constexpr int kEscapeDelayMs = 40;
// A paste comes in one burst; a pause this long inside one means the terminal never sent its
// end, and keys are keys again.
constexpr int kPastePauseMs = 500;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What gives the terminal back when the program dies by a signal it cannot survive, or leaves
// through exit() without unwinding: prepared while the terminal is open, written with write(2)
// alone (safe in a signal handler).
struct EmergencyRestore {
  bool armed = false;
  int fd = -1;
  termios saved{};
  char bytes[512] = {};
  std::size_t length = 0;

  void Add(const std::optional<std::string>& sequence) {
    if (!sequence || length + sequence->size() >= sizeof bytes) return;
    std::memcpy(bytes + length, sequence->data(), sequence->size());
    length += sequence->size();
  }
  void Run() {
    if (!armed) return;
    armed = false;
    ssize_t ignored = write(fd, bytes, length);
    (void)ignored;
    tcsetattr(fd, TCSADRAIN, &saved);
  }
};
EmergencyRestore emergency;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void OnFatalSignal(int signal) {
  emergency.Run();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void RestoreAtExit() { emergency.Run(); }

// Bytes straight to the terminal, past ncurses, which has sent all it holds at a refresh.
void SendNow(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Asks the terminal which images it shows, with echo and line editing off for the answers.
PixelProtocol AskTerminal() {
  termios quiet = emergency.saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  PixelProtocol protocol = AskPixelProtocol(STDIN_FILENO, STDOUT_FILENO, 1000);
  tcsetattr(STDIN_FILENO, TCSANOW, &emergency.saved);
  return protocol;
}

// How each cell's colours are shown: colour pairs by foreground and background, made as they
// are first needed; on a terminal without colours, attributes in their place.
class ColourPairs {
 public:
  void Start() {
    colours_ = has_colors();
    if (!colours_) return;
    start_color();
    full_ = COLORS >= 16 && COLOR_PAIRS > 256;
  }
  // The pair and attributes that show palette colours fg on bg.
  void Look(int fg, int bg, short& pair, attr_t& attributes) {
    attributes = A_NORMAL;
    if (!colours_) {
      // Dark on light (the selection bar, a button's face) is reverse video; a bright
      // colour on a dark one (a field being edited, a heading) is bold.
      pair = 0;
      if (Light(bg) && !Light(fg)) {
        attributes = A_REVERSE;
      } else if (fg >= kLightBlue.Index()) {
        attributes = A_BOLD;
      }
      return;
    }
    int foreground = TerminalColour(fg), background = TerminalColour(bg);
    if (!full_) {
      // Eight colours: bright foregrounds by bold, bright backgrounds lost.
      if (foreground >= 8) attributes |= A_BOLD;
      foreground &= 7;
      background &= 7;
    }
    int index = 1 + foreground + 16 * background;
    if (!made_[index]) {
      init_pair(static_cast<short>(index), static_cast<short>(foreground),
                static_cast<short>(background));
      made_[index] = true;
    }
    pair = static_cast<short>(index);
  }

 private:
  // Light grey and the light colours brighter than it, by their grey value.
  static bool Light(int colour) {
    const Rgb& c = kPalette[colour & 0x0F];
    return 30 * c.r + 59 * c.g + 11 * c.b >= 100 * 0xAA;
  }

  bool colours_ = true;
  bool full_ = false;
  bool made_[257] = {};
};

// A character the locale's character set lacks, as the terminal's line drawing (terminfo's
// acsc, through ncurses' WACS_ characters) or else as a character every set has.
struct LineDrawing {
  const cchar_t* acs = nullptr;
  wchar_t standIn = L'?';
};

LineDrawing LineDrawingOf(char32_t ch) {
  switch (ch) {
    case U'─': case U'═': return {WACS_HLINE};
    case U'│': case U'║': return {WACS_VLINE};
    case U'┌': case U'╔': return {WACS_ULCORNER};
    case U'┐': case U'╗': return {WACS_URCORNER};
    case U'└': case U'╚': return {WACS_LLCORNER};
    case U'┘': case U'╝': return {WACS_LRCORNER};
    case U'├': case U'╠': return {WACS_LTEE};
    case U'┤': case U'╣': return {WACS_RTEE};
    case U'┬': case U'╦': return {WACS_TTEE};
    case U'┴': case U'╩': return {WACS_BTEE};
    case U'┼': case U'╬': return {WACS_PLUS};
    case U'█': return {WACS_BLOCK};
    case U'░': return {WACS_BOARD};
    case U'▒': case U'▓': return {WACS_CKBOARD};
    default: break;
  }
  // The other blocks (halves, eighths, quadrants) carry their shape in two colours; without
  // them the cell is its background.
  if (ch >= U'▀' && ch <= U'▟') return {nullptr, L' '};
  return {};
}

class TerminalDevice : public Device {
 public:
  explicit TerminalDevice(const TerminalOptions& options);
  ~TerminalDevice() override;

  void Present(Framebuffer& screen) override;
  std::string NextKey() override;
  bool HasPointer() const override { return mouse_; }
  PointerReading Pointer() override;
  void ShowPointer(bool) override {}  // the terminal keeps its own pointer
  void WaitForInput(int maxMs) override;
  bool CloseRequested() override;

 private:
  void Pump();
  void TakeSequence(char introducer);
  void TakeMeaning(const SequenceMeaning& meaning);
  void TakeCharacter(wchar_t ch);
  void TakeMouse();
  void Resized();
  bool LargeEnough() const { return LINES >= kTextRows && COLS >= kTextColumns; }
  void ShowSizeNeeded();
  void Draw(const Framebuffer& screen, const RowSet& changedRows);
  void ConvertChangedRows(const Framebuffer& screen, const RowSet& changedRows);
  void PutCell(int row, int col, const TerminalCell& cell);

  SCREEN* screen_ = nullptr;
  bool mouse_ = false;
  bool buttonMotion_ = false;  // drag reports turned on by hand (see the constructor)
  ColourPairs colours_;
  std::unique_ptr<PixelWriter> pixels_;

  CellScreen cells_{};  // the screen as cells, kept up to date row by row
  CellScreen shown_{};
  bool shownValid_ = false;  // shown_ is what the terminal shows
  std::int64_t lastPresentMs_ = 0;
  bool framePending_ = false;
  bool hungUp_ = false;
  bool utf8_ = true;     // the terminal is sent UTF-8; else the locale's own character set
  bool pasting_ = false;  // inside a bracketed paste
  std::int64_t pastedMs_ = 0;  // when the paste last brought input
  std::string pasteOff_;  // what switches bracketed paste off again

  std::deque<std::string> keys_;
  ButtonChanges buttonChanges_;
  int buttons_ = 0;
  int pointerCol_ = 0;
  int pointerRow_ = 0;
};

TerminalDevice::TerminalDevice(const TerminalOptions& options) {
  if (!HaveTerminal()) {
    throw PlatformFailure(
        "--terminal needs a terminal on standard input and output; run it from a terminal or "
        "over ssh -t");
  }
  // Characters go in the locale's character set where it names one (Latin-1, say), with the
  // terminal's own line drawing for what that set lacks; in UTF-8 where it is UTF-8 or names
  // none (the C locale, as over ssh without LANG), which every terminal of today takes.
  const char* locale = std::setlocale(LC_CTYPE, "");
  const bool named = locale != nullptr && std::strcmp(locale, "C") != 0 &&
                     std::strcmp(locale, "POSIX") != 0;
  utf8_ = !named || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (utf8_ && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  emergency.fd = STDOUT_FILENO;
  tcgetattr(STDIN_FILENO, &emergency.saved);
  PixelProtocol protocol = options.pixels ? AskTerminal() : PixelProtocol::kNone;
  if (options.pixels && protocol == PixelProtocol::kNone) {
    // Said before the screen is taken, so that it is still there when the program ends.
    std::fputs(
        "bluefern: this terminal shows no images (it answered neither the kitty "
        "graphics query nor with sixel graphics), so the screen is shown in characters\n",
        stderr);
  }

  const char* term = std::getenv("TERM");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    throw PlatformFailure(std::string("the terminal type TERM=") + (term ? term : "(unset)") +
                          " is not in the terminfo database; set TERM to the terminal's type "
                          "(e.g. xterm-256color)");
  }
  set_term(screen_);
  if (!TerminfoString("cup")) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    throw PlatformFailure(std::string("the terminal type TERM=") + (term ? term : "(unset)") +
                          " cannot place the cursor, which the screen needs; set TERM to the "
                          "terminal's type (e.g. xterm-256color or vt100)");
  }
  cbreak();  // Ctrl+C stays SIGINT, which ends the program as closing the window does
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  curs_set(0);
  colours_.Start();

  for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    emergency.Add(TerminfoString(capability));
  }

  if (options.mouse) {
    mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED | BUTTON2_RELEASED |
                     BUTTON3_PRESSED | BUTTON3_RELEASED | REPORT_MOUSE_POSITION;
    mouse_ = mousemask(wanted, nullptr) != 0 && has_mouse();
    mouseinterval(0);  // presses and releases as they come, never made into clicks
    // ncurses turns on xterm's press-and-release reports (mode 1000); a drag needs its
    // button-motion mode 1002 as well, which no terminfo capability names, so it is asked
    // for by hand, only of terminals whose mouse reports terminfo says are xterm's.
    std::optional<std::string> reports = TerminfoString("kmous");
    buttonMotion_ = mouse_ && (reports == "\x1b[<" || reports == "\x1b[M");
    if (buttonMotion_) emergency.Add("\x1b[?1002l");
    if (mouse_) emergency.Add(TerminfoString("XM", 0));  // ncurses' own mouse reports off
  }
  pixels_ = MakePixelWriter(STDOUT_FILENO, protocol);

  emergency.armed = true;
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    for (int signal : kFatalSignals) std::signal(signal, OnFatalSignal);
    std::atexit(RestoreAtExit);
    handlersInstalled = true;
  }
  erase();
  refresh();
  // After ncurses' own output, which it has sent at the refresh.
  if (buttonMotion_) SendNow("\x1b[?1002h");
  // Bracketed paste: a paste comes framed, so that its text is typed and its line ends are
  // not taken for Enter.
  pasteOff_ = TerminfoString("BD").value_or("\x1b[?2004l");
  emergency.Add(pasteOff_);
  SendNow(TerminfoString("BE").value_or("\x1b[?2004h"));
}

TerminalDevice::~TerminalDevice() {
  SendNow(pasteOff_);
  if (buttonMotion_) SendNow("\x1b[?1002l");
  if (mouse_) mousemask(0, nullptr);
  pixels_.reset();
  endwin();
  delscreen(screen_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &emergency.saved);
  emergency.armed = false;
}

void TerminalDevice::Present(Framebuffer& screen) {
  Pump();
  bool changed = !shownValid_ || screen.HasChangedRows();
  if (!changed || hungUp_) return;
  std::int64_t now = NowMs();
  if (shownValid_ && now - lastPresentMs_ < kFrameMs) {
    framePending_ = true;  // the changed rows stay marked for the next frame
    return;
  }
  Draw(screen, screen.TakeChangedRows());
  lastPresentMs_ = now;
  framePending_ = false;
}

void TerminalDevice::Draw(const Framebuffer& screen, const RowSet& changedRows) {
  if (!LargeEnough()) {
    ShowSizeNeeded();
    return;
  }
  int firstCellRow = 0;
  if (pixels_) {
    // Where an image on the terminal's last line would scroll the screen, the screen's last
    // row is characters.
    firstCellRow = pixels_->ScrollsAtLastLine() && LINES <= kTextRows ? kTextRows - 1 : kTextRows;
    if (!shownValid_) {
      erase();
      refresh();
    }
  }
  if (firstCellRow < kTextRows) ConvertChangedRows(screen, changedRows);
  for (int row = firstCellRow; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TerminalCell& cell = cells_[row * kTextColumns + col];
      if (shownValid_ && shown_[row * kTextColumns + col] == cell) continue;
      PutCell(row, col, cell);
    }
  }
  const bool whole = !shownValid_;
  shown_ = cells_;
  shownValid_ = true;
  refresh();
  // After ncurses has sent the cells, which it does at the refresh.
  if (pixels_) pixels_->Send(screen, whole, firstCellRow);
}

void TerminalDevice::ConvertChangedRows(const Framebuffer& screen, const RowSet& changedRows) {
  // A cell depends on the cells next to it (their main colours, texts that spill over), so a
  // changed cell row is converted with its neighbours.
  std::array<bool, kTextRows> changed{};
  for (int row = 0; row < kTextRows; ++row) {
    bool written = !shownValid_;
    for (int y = row * kCellPixelHeight; y < (row + 1) * kCellPixelHeight && !written; ++y) {
      written = changedRows.Contains(y);
    }
    if (!written) continue;
    for (int near = std::max(row - 1, 0); near <= std::min(row + 1, kTextRows - 1); ++near) {
      changed[near] = true;
    }
  }
  for (int row = 0; row < kTextRows;) {
    if (!changed[row]) {
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < kTextRows && changed[last + 1]) ++last;
    ConvertCellRows(screen, row, last, cells_);
    row = last + 1;
  }
}

void TerminalDevice::PutCell(int row, int col, const TerminalCell& cell) {
  short pair = 0;
  attr_t attributes = A_NORMAL;
  colours_.Look(cell.fg.Index(), cell.bg.Index(), pair, attributes);
  if (cell.underline) attributes |= A_UNDERLINE;
  if (cell.reverse) attributes ^= A_REVERSE;
  wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
  if (!utf8_) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, text[0], &state) == static_cast<std::size_t>(-1)) {
      // Not in the locale's character set: the terminal's line drawing, else a stand-in.
      const LineDrawing drawing = LineDrawingOf(cell.ch);
      if (drawing.acs != nullptr) {
        wchar_t acs[CCHARW_MAX + 1] = {};
        attr_t acsAttributes = A_NORMAL;
        short acsPair = 0;
        getcchar(drawing.acs, acs, &acsAttributes, &acsPair, nullptr);
        cchar_t character;
        setcchar(&character, acs, attributes | acsAttributes, pair, nullptr);
        mvadd_wch(row, col, &character);
        return;
      }
      text[0] = drawing.standIn;
    }
  }
  cchar_t character;
  setcchar(&character, text, attributes, pair, nullptr);
  // The bottom right cell of an 80 x 30 terminal cannot be written without a scroll; ncurses
  // places it anyway and reports an error, which is not one here.
  mvadd_wch(row, col, &character);
}

void TerminalDevice::ShowSizeNeeded() {
  erase();
  std::string line = "bluefern needs a terminal of at least " + std::to_string(kTextColumns) +
                     " x " + std::to_string(kTextRows) + " characters; this one is " +
                     std::to_string(COLS) + " x " + std::to_string(LINES) + ": make it larger.";
  attrset(A_NORMAL);
  mvaddnstr(0, 0, line.c_str(), COLS);
  refresh();
  shownValid_ = false;  // the screen is drawn whole once the terminal is large enough
}

void TerminalDevice::Resized() {
  // ncurses has taken the new size; whatever the terminal kept is redrawn whole.
  clearok(curscr, TRUE);
  shownValid_ = false;
  framePending_ = true;
}

// The next character within ms milliseconds: get_wch's answer, ERR when none came.
int CharacterWithin(int ms, wint_t& ch) {
  int got = get_wch(&ch);
  if (got != ERR) return got;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, ms) <= 0) return ERR;
  return get_wch(&ch);
}

void TerminalDevice::Pump() {
  if (hungUp_) return;
  for (;;) {
    wint_t ch = 0;
    int got = get_wch(&ch);
    if (got == ERR) return;
    if (pasting_) {
      std::int64_t now = NowMs();
      if (now - pastedMs_ > kPastePauseMs) pasting_ = false;
      pastedMs_ = now;
    }
    if (got == KEY_CODE_YES) {
      if (ch == KEY_MOUSE) {
        TakeMouse();
      } else if (ch == KEY_RESIZE) {
        Resized();
      } else if (std::string key = KeyFromCurses(static_cast<int>(ch));
                 !key.empty() && !pasting_) {
        keys_.push_back(key);
      }
      continue;
    }
    if (ch == static_cast<wint_t>(kKeyEsc)) {
      // ncurses has waited for the rest of a key's sequence already. A character right
      // behind the Esc came with it: a sequence ncurses does not know (the other form of a
      // cursor key, a paste's frame), or Alt and that key, which means the key alone, as in
      // the window.
      wint_t next = 0;
      int more = get_wch(&next);
      if (more == ERR) {
        if (!pasting_) keys_.push_back(std::string(1, kKeyEsc));
      } else if (more == KEY_CODE_YES) {
        ungetch(static_cast<int>(next));  // Alt with a key that sends a sequence
      } else if (next == L'[' || next == L'O') {
        TakeSequence(static_cast<char>(next));
      } else {
        unget_wch(static_cast<wchar_t>(next));
      }
      continue;
    }
    TakeCharacter(static_cast<wchar_t>(ch));
  }
}

void TerminalDevice::TakeSequence(char introducer) {
  // The bytes of a sequence arrive together, or nearly: each next one is waited for as long as
  // ncurses waits within a key's sequence.
  constexpr std::size_t kLongest = 32;
  std::string sequence(1, introducer);
  for (;;) {
    switch (EndOfSequence(sequence)) {
      case SequenceEnd::kComplete:
        TakeMeaning(MeaningOfSequence(sequence));
        return;
      case SequenceEnd::kBroken:
        unget_wch(static_cast<wchar_t>(static_cast<unsigned char>(sequence.back())));
        return;  // the rest is dropped, never typed
      case SequenceEnd::kIncomplete:
        break;
    }
    wint_t next = 0;
    int got = CharacterWithin(kEscapeDelayMs, next);
    if (got == ERR) {
      // Alt and [ or O alone, typed: the key alone.
      if (sequence.size() == 1) TakeCharacter(static_cast<wchar_t>(introducer));
      return;
    }
    if (got == KEY_CODE_YES) {
      ungetch(static_cast<int>(next));
      return;
    }
    if (next > 0x7E || sequence.size() >= kLongest) {
      unget_wch(static_cast<wchar_t>(next));
      return;
    }
    sequence += static_cast<char>(next);
  }
}

void TerminalDevice::TakeMeaning(const SequenceMeaning& meaning) {
  switch (meaning.kind) {
    case SequenceMeaning::kKey:
      if (!pasting_) keys_.push_back(meaning.key);
      break;
    case SequenceMeaning::kPasteStart:
      pasting_ = true;
      pastedMs_ = NowMs();
      break;
    case SequenceMeaning::kPasteEnd:
      pasting_ = false;
      break;
    case SequenceMeaning::kNothing:
      break;
  }
}

void TerminalDevice::TakeCharacter(wchar_t ch) {
  // A paste types its text and nothing else: its line ends and tabs would end the edit.
  if (pasting_ && (ch < 32 || ch == 127)) return;
  if (std::string key = KeyFromCharacter(ch); !key.empty()) {
    for (char code : key) keys_.push_back(std::string(1, code));
  }
}

void TerminalDevice::TakeMouse() {
  // getmouse hands out the latest event first; they are taken in the order they happened.
  std::vector<MEVENT> events;
  for (MEVENT event{}; getmouse(&event) == OK;) events.push_back(event);
  struct Button {
    mmask_t pressed, released;
    int bit;
  };
  static constexpr Button kButtons[] = {{BUTTON1_PRESSED, BUTTON1_RELEASED, 1},
                                        {BUTTON3_PRESSED, BUTTON3_RELEASED, 2},
                                        {BUTTON2_PRESSED, BUTTON2_RELEASED, 4}};
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    bool change = false;
    for (const Button& button : kButtons) {
      if (event->bstate & button.pressed) buttonChanges_.Push(button.bit, true, event->x, event->y);
      if (event->bstate & button.released) {
        buttonChanges_.Push(button.bit, false, event->x, event->y);
      }
      change = change || (event->bstate & (button.pressed | button.released)) != 0;
    }
    if (!change) {
      // Motion with a button held.
      pointerCol_ = event->x;
      pointerRow_ = event->y;
    }
  }
}

std::string TerminalDevice::NextKey() {
  Pump();
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

PointerReading TerminalDevice::Pointer() {
  Pump();
  if (!buttonChanges_.Empty()) buttonChanges_.Take(buttons_, pointerCol_, pointerRow_);
  // A cell stands for the pixel in its middle, so that every zone acts as in the window.
  PointerReading reading;
  reading.at = {
      std::clamp(pointerCol_, 0, kTextColumns - 1) * kCellPixelWidth + kCellPixelWidth / 2,
      std::clamp(pointerRow_, 0, kTextRows - 1) * kCellPixelHeight + kCellPixelHeight / 2};
  reading.buttons = buttons_;
  return reading;
}

void TerminalDevice::WaitForInput(int maxMs) {
  Pump();
  if (!keys_.empty() || !buttonChanges_.Empty() || hungUp_ || maxMs <= 0) return;
  if (framePending_) {
    std::int64_t since = NowMs() - lastPresentMs_;
    if (since >= kFrameMs) return;
    maxMs = std::min(maxMs, static_cast<int>(kFrameMs - since));
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, maxMs) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal is gone (the SSH connection dropped): as closing the window.
    hungUp_ = true;
  }
  Pump();
}

bool TerminalDevice::CloseRequested() {
  Pump();
  return hungUp_;
}

}  // namespace

}  // namespace bluefern

// The module's entry points (platform/device_modules.h, platform/modules.h); the only symbols
// it exports.
BLUEFERN_MODULE_VERSION_TEXT

extern "C" __attribute__((visibility("default"))) bluefern::Device* bluefern_open_terminal(
    const bluefern::TerminalOptions& options, std::string& problem) {
  try {
    return new bluefern::TerminalDevice(options);
  } catch (const bluefern::PlatformFailure& failure) {
    problem = failure.what();
    return nullptr;
  }
}

static_assert(std::is_same_v<decltype(bluefern_open_terminal),
                             bluefern::OpenDeviceEntry<bluefern::TerminalOptions>>);
