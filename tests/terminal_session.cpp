/*
 * Runs a program on a pseudo-terminal and feeds what it prints to a libvterm emulator, so that a
 * test can read the resulting cells and modes. Output moves only when the test asks: WaitUntil,
 * Settle and WaitForExit all pull it through ReadOnce, which appends it to the raw log and
 * advances the emulator. Input goes the other way, from libvterm's key and mouse encoders through
 * OnOutput to the program. Screen, Cell and Row show the emulator as of the last read, so a test
 * must wait or settle before trusting them.
 */
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/text/cp437.h"
#include "platform/display/font_data.h"
#include "platform/display/terminal_text.h"

namespace bluefern::testing {
namespace {

// Gives -1 for a colour that is not indexed or has an index of 16 or more, so two such colours
// compare as equal.
int PaletteOf(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  // The terminal's numbering and the palette's differ by the same swaps both ways.
  return colour.indexed.idx < 16 ? TerminalColour(colour.indexed.idx) : -1;
}

ShownCell CellOf(VTerm* vt, int row, int col) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt), VTermPos{row, col}, &cell);
  ShownCell shown;
  // A cell nothing was written to holds character 0; it counts as a space, so that erased and
  // space-filled cells match.
  shown.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  shown.fg = PaletteOf(cell.fg);
  shown.bg = PaletteOf(cell.bg);
  shown.underline = cell.attrs.underline != 0;
  shown.reverse = cell.attrs.reverse != 0;
  shown.bold = cell.attrs.bold != 0;
  // Colours are kept as they are seen: foreground 7 on 0 with reverse set becomes 0 on 7. The
  // reverse flag itself stays set.
  if (shown.reverse) std::swap(shown.fg, shown.bg);
  return shown;
}

// Cells are stored row by row: row 2, column 13 of an 80-column screen is at 2 * 80 + 13 = 173.
// Differences counts on this order.
ShownScreen ScreenOf(VTerm* vt, int rows, int columns) {
  ShownScreen screen;
  screen.reserve(static_cast<std::size_t>(rows * columns));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) screen.push_back(CellOf(vt, row, col));
  }
  return screen;
}

VTerm* NewTerminal(int rows, int columns) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // Without this libvterm keeps no separate alternate screen, and what the ordinary screen showed
  // could not come back when the program leaves.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  return vt;
}

std::string Utf8(char32_t ch) {
  std::string out;
  AppendUtf8(out, ch);
  return out;
}

struct NamedKey {
  const char* name;
  VTermKey key;
};
constexpr NamedKey kKeys[] = {
    {"Esc", VTERM_KEY_ESCAPE},  {"Enter", VTERM_KEY_ENTER},
    {"Tab", VTERM_KEY_TAB},     {"Backspace", VTERM_KEY_BACKSPACE},
    {"Up", VTERM_KEY_UP},       {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT},   {"Right", VTERM_KEY_RIGHT},
    {"Home", VTERM_KEY_HOME},   {"End", VTERM_KEY_END},
    {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    {"Ins", VTERM_KEY_INS},     {"Del", VTERM_KEY_DEL},
};

}  // namespace

struct SessionCallbacks {
  static int SetProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<TerminalSession*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN:
        session->altScreen_ = value->boolean;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        session->cursorVisible_ = value->boolean;
        break;
      case VTERM_PROP_MOUSE:
        session->mouseMode_ = value->number;
        break;
      default:
        break;
    }
    // Nonzero tells libvterm that the property was accepted.
    return 1;
  }
};

// Plays the bytes into an emulator of their own and reads it with the same CellOf as a live
// session, so both results can be compared cell by cell.
ShownScreen ScreenOfBytes(const std::string& bytes) {
  // A row more than the screen, for the line end after the last row.
  VTerm* vt = NewTerminal(kTextRows + 1, kTextColumns);
  vterm_input_write(vt, bytes.data(), bytes.size());
  ShownScreen screen = ScreenOf(vt, kTextRows, kTextColumns);
  vterm_free(vt);
  return screen;
}

// An empty result means the screens match. Cells the filter accepts count as equal, though their
// characters still appear in the printed rows; an empty filter ignores nothing.
std::string Differences(const ShownScreen& want, const ShownScreen& got, int columns,
                        const CellFilter& ignored) {
  std::string report;
  if (want.size() != got.size()) return "screens of different sizes";
  for (std::size_t row = 0; row * columns < want.size(); ++row) {
    std::string wantRow, gotRow, marks;
    bool differs = false;
    for (int col = 0; col < columns; ++col) {
      const ShownCell& a = want[row * columns + col];
      const ShownCell& b = got[row * columns + col];
      bool same = a == b || (ignored && ignored(static_cast<int>(row), col));
      differs = differs || !same;
      wantRow += Utf8(a.ch);
      gotRow += Utf8(b.ch);
      marks += same ? ' ' : '^';
      // Limits the cell-by-cell lines when a whole screen differs; the row pictures below are
      // still added for each differing row.
      if (!same && report.size() < 4000) {
        report += "  row " + std::to_string(row) + " col " + std::to_string(col) + ": want " +
                  std::to_string(a.fg) + "/" + std::to_string(a.bg) + (a.underline ? "u" : "") + (a.reverse ? "r" : "") +
                  " '" + Utf8(a.ch) + "', got " + std::to_string(b.fg) + "/" +
                  std::to_string(b.bg) + (b.underline ? "u" : "") + (b.reverse ? "r" : "") + " '" + Utf8(b.ch) + "'\n";
      }
    }
    if (differs) report += "want |" + wantRow + "|\ngot  |" + gotRow + "|\n      " + marks + "\n";
  }
  return report;
}

TerminalSession::TerminalSession(const std::vector<std::string>& argv, int rows, int columns,
                                 const std::vector<std::string>& environment)
    : rows_(rows), columns_(columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  char name[256] = {};
  pid_ = forkpty(&master_, name, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  // The child: it changes only its own environment, then becomes the program. The path must be
  // complete, since execv does not search PATH.
  if (pid_ == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("LC_ALL");
    // Python sets LC_CTYPE=C.UTF-8 for what it starts when it runs in the C locale (the test
    // runner, on a machine without LANG), and it would outweigh the LANG a test gives.
    unsetenv("LC_CTYPE");
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // Set after the defaults, so an entry such as LANG=C replaces the one above.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv fails; WaitForExit then reports 127. _exit keeps the child from
    // running the test process's exit handlers.
    _exit(127);
  }
  slaveName_ = name;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = NewTerminal(rows, columns);
  vterm_output_set_callback(vt_, &TerminalSession::OnOutput, this);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &SessionCallbacks::SetProperty;
    return c;
  }();
  // Registered only after NewTerminal's reset, so the first property changes recorded are the
  // program's. libvterm keeps the pointer, hence the static table.
  vterm_screen_set_callbacks(vterm_obtain_screen(vt_), &callbacks, this);
}

TerminalSession::~TerminalSession() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

void TerminalSession::OnOutput(const char* bytes, std::size_t length, void* self) {
  // What the emulator answers or sends for a key goes to the program as the terminal's input.
  auto* session = static_cast<TerminalSession*>(self);
  // With answering_ off, keys and mouse reports are dropped along with the emulator's replies;
  // only Send still reaches the program.
  if (!session->answering_) return;
  session->Write(bytes, length);
}

void TerminalSession::Write(const char* bytes, std::size_t length) {
  TerminalSession* session = this;
  while (length > 0) {
    ssize_t n = write(session->master_, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The master is non-blocking, so a full input queue is waited out here instead of losing the
      // rest of the bytes.
      if (errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Tries the named keys first, then F plus a number, then # plus a character code, and otherwise
// types the characters. A lone F or # is too short for the special forms and is typed as itself.
void TerminalSession::Key(const std::string& name, bool alt) {
  VTermModifier mod = alt ? VTERM_MOD_ALT : VTERM_MOD_NONE;
  for (const NamedKey& key : kKeys) {
    if (name == key.name) {
      vterm_keyboard_key(vt_, key.key, mod);
      return;
    }
  }
  if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(std::stoi(name.substr(1)))),
                       mod);
    return;
  }
  if (name.size() >= 2 && name[0] == '#') {
    int code = std::stoi(name.substr(1));
    // Control codes go out as the raw byte, without Alt: #25 sends 0x19. Higher codes are looked
    // up as CP437 characters.
    if (code < 32) {
      Send(std::string(1, static_cast<char>(code)));
    } else {
      vterm_keyboard_unichar(vt_, kCp437Unicode[code], mod);
    }
    return;
  }
  for (unsigned char c : name) {
    vterm_keyboard_unichar(vt_, c < 128 ? c : kCp437Unicode[c], mod);
  }
}

void TerminalSession::Type(const std::string& text) {
  for (unsigned char c : text) {
    vterm_keyboard_unichar(vt_, c < 128 ? c : kCp437Unicode[c], VTERM_MOD_NONE);
  }
}

void TerminalSession::MouseMove(int x, int y) {
  // Pixels become a cell by whole division, and libvterm takes the row first. The position is
  // remembered for the next MouseButton, so move before pressing.
  vterm_mouse_move(vt_, y / kCellPixelHeight, x / kCellPixelWidth, VTERM_MOD_NONE);
}

void TerminalSession::MouseButton(int button, bool pressed) {
  vterm_mouse_button(vt_, button, pressed, VTERM_MOD_NONE);
}

void TerminalSession::Send(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

bool TerminalSession::ReadOnce(int ms) {
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, ms) <= 0) return false;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // The program has ended and closed the terminal: nothing more will come.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  return true;
}

// Tests the condition before each read and before the deadline, so output from the last read still
// counts. A condition that is never true simply keeps reading for the given time.
bool TerminalSession::WaitUntil(const std::function<bool()>& done, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    ReadOnce(static_cast<int>(std::min<long>(left, 50)));
  }
  return true;
}

// Returns after quietMs without output, so the value must be shorter than the program's regular
// pauses between updates.
void TerminalSession::Settle(int quietMs) {
  while (ReadOnce(quietMs)) {
  }
}

ShownScreen TerminalSession::Screen() const { return ScreenOf(vt_, rows_, columns_); }

ShownCell TerminalSession::Cell(int row, int col) const { return CellOf(vt_, row, col); }

std::string TerminalSession::Row(int row) const {
  std::string text;
  for (int col = 0; col < columns_; ++col) text += Utf8(CellOf(vt_, row, col).ch);
  return text;
}

void TerminalSession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // The emulator is resized before the program is told, so the redraw that follows lands on a
  // screen of the right size.
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

// waitpid can collect an exit only once, so the result is kept in status_, where -1 means not yet
// ended. Death by signal becomes 128 plus its number: SIGSEGV, 11, gives 139.
bool TerminalSession::Running() {
  if (status_ != -1) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int TerminalSession::WaitForExit(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    // Reading while waiting keeps the program from blocking on a full terminal buffer before it
    // can exit.
    ReadOnce(20);
  }
  // Takes in the last output, so that the modes and screen checked afterwards include what the
  // program sent on its way out.
  Settle(50);
  return status_;
}

}  // namespace bluefern::testing
