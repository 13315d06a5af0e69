// A program running in a pseudo-terminal, read by a real terminal emulator (libvterm): what a
// user's terminal would show, and keys and mouse reports sent the way such a terminal sends
// them. Also reads .ans screenshots through the same emulator, so that the headless frame's
// cells and the live terminal's compare cell by cell.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/terminal_cells.h"

struct VTerm;

namespace bluefern::testing {

// What the emulator shows in one cell, in the program's palette numbering.
struct ShownCell {
  char32_t ch = U' ';
  int fg = -1;  // -1: the terminal's default colour
  int bg = -1;
  bool underline = false;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};
using ShownScreen = std::vector<ShownCell>;  // rows * columns

// The cells an .ans screenshot (or any bytes) shows in an 80 x 30 terminal.
ShownScreen ScreenOfBytes(const std::string& bytes);
// The rows of two screens that differ, for a failure message; empty when they agree outside
// the ignored cells.
using CellFilter = std::function<bool(int row, int col)>;
std::string Differences(const ShownScreen& want, const ShownScreen& got, int columns,
                        const CellFilter& ignored = nullptr);

class TerminalSession {
 public:
  // Starts argv (argv[0] a path) in a new pty of the size given, in the current directory,
  // with TERM=xterm-256color, a UTF-8 locale and no display, plus the environment entries
  // given ("NAME=value").
  explicit TerminalSession(const std::vector<std::string>& argv, int rows = 30, int columns = 80,
                           const std::vector<std::string>& environment = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  pid_t Pid() const { return pid_; }

  // Input as the emulator makes it: a script's key name (Up, F1, Esc, Enter, a character...)
  // with optional modifiers, typed text, and the mouse at a pixel's cell.
  void Key(const std::string& name, bool alt = false);
  void Type(const std::string& text);
  void MouseMove(int x, int y);
  void MouseButton(int button, bool pressed);  // 1 left, 2 middle, 3 right
  // Bytes as they are, straight to the program.
  void Send(const std::string& bytes);
  // Whether the emulator's own answers (to the device attributes question, say) reach the
  // program; a test that plays another terminal answers for itself.
  void Answer(bool answering) { answering_ = answering; }

  // Reads what the program sends for up to ms milliseconds, or until done() holds.
  bool WaitUntil(const std::function<bool()>& done, int ms);
  // Reads until nothing more arrives for quietMs.
  void Settle(int quietMs = 150);
  ShownScreen Screen() const;
  ShownCell Cell(int row, int col) const;
  std::string Row(int row) const;  // the row's characters as UTF-8

  // Resizes the terminal (the program gets SIGWINCH).
  void Resize(int rows, int columns);

  // Waits for the program to end; its exit status, or 128 + signal, or -1 on time-out.
  int WaitForExit(int ms);
  bool Running();

  // Everything the program wrote, and how many bytes.
  const std::string& Output() const { return output_; }

  // The emulator's modes now: whether it shows the alternate screen, the cursor, and
  // reports the mouse.
  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  int MouseMode() const { return mouseMode_; }
  // The path of the terminal's slave side.
  std::string SlaveName() const { return slaveName_; }

 private:
  bool ReadOnce(int ms);
  static void OnOutput(const char* bytes, std::size_t length, void* self);
  void Write(const char* bytes, std::size_t length);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  int rows_;
  int columns_;
  std::string slaveName_;
  VTerm* vt_ = nullptr;
  std::string output_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  bool answering_ = true;
  friend struct SessionCallbacks;
};

}  // namespace bluefern::testing
