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
#include <cstring>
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

// Colour pairs by foreground and background, made as they are first needed.
class ColourPairs {
 public:
  void Start() {
    start_color();
    full_ = COLORS >= 16 && COLOR_PAIRS > 256;
  }
  // The pair and attributes that show palette colours fg on bg.
  void Look(int fg, int bg, short& pair, attr_t& attributes) {
    int foreground = TerminalColour(fg), background = TerminalColour(bg);
    attributes = A_NORMAL;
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
  bool full_ = false;
  bool made_[257] = {};
};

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
  // Box-drawing and block characters are sent as UTF-8.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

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
}

TerminalDevice::~TerminalDevice() {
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
  if (pixels_) {
    if (!shownValid_) {
      erase();
      refresh();
    }
    pixels_->Send(screen, !shownValid_);
    shownValid_ = true;
    return;
  }
  ConvertChangedRows(screen, changedRows);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TerminalCell& cell = cells_[row * kTextColumns + col];
      if (shownValid_ && shown_[row * kTextColumns + col] == cell) continue;
      PutCell(row, col, cell);
    }
  }
  shown_ = cells_;
  shownValid_ = true;
  refresh();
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
  wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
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

void TerminalDevice::Pump() {
  if (hungUp_) return;
  for (;;) {
    wint_t ch = 0;
    int got = get_wch(&ch);
    if (got == ERR) return;
    if (got == KEY_CODE_YES) {
      if (ch == KEY_MOUSE) {
        TakeMouse();
      } else if (ch == KEY_RESIZE) {
        Resized();
      } else if (std::string key = KeyFromCurses(static_cast<int>(ch)); !key.empty()) {
        keys_.push_back(key);
      }
      continue;
    }
    if (ch == static_cast<wint_t>(kKeyEsc)) {
      // ncurses has waited for the rest of a key's sequence already. A character right
      // behind the Esc came with it: Alt and that key, which means the key alone, as in
      // the window.
      wint_t next = 0;
      int more = get_wch(&next);
      if (more == ERR) {
        keys_.push_back(std::string(1, kKeyEsc));
      } else if (more == KEY_CODE_YES) {
        ungetch(static_cast<int>(next));  // Alt with a key that sends a sequence
      } else {
        unget_wch(static_cast<wchar_t>(next));
      }
      continue;
    }
    if (std::string key = KeyFromCharacter(static_cast<wchar_t>(ch)); !key.empty()) {
      for (char code : key) keys_.push_back(std::string(1, code));
    }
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
