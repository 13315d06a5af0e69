// The one interface between the program and the machine: display, keyboard, pointer, clock,
// files and wait points. Built on a Device (SDL window, terminal or headless), a Clock (real or
// virtual) and, optionally, a Script that feeds input at wait points.
//
// Wait points: every loop that waits for the user calls Idle() once per pass in which it
// found nothing to do (IdleWhileHeld() while it waits out a held button). That is where the
// window is presented, the processor given back, script lines taken and a request to quit
// (window closed, SIGINT/SIGTERM/SIGHUP, script ended) turned into QuitRequested. Working
// loops that merely poll for Esc never call either.
//
// The pointer is hidden while the program draws and shown while it waits for input, by
// guards that put its level back when their scope ends (PointerShown and PointerHidden,
// platform/pointer_guard.h). Idle() checks that the level is back at the top: a scripted run
// stops there with a PointerLevelError naming the level and the script line, and a run that
// a person drives says so once on standard error and goes on. Other points where the level
// is known check it the same way (CheckPointerLevel).
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/display/device.h"
#include "platform/files/files.h"
#include "platform/display/framebuffer.h"
#include "platform/devices/line_printer.h"
#include "platform/files/own_files.h"
#include "platform/script/scripted_input.h"
#include "platform/devices/serial_port.h"

namespace bluefern {

class Script;

// The pointer levels the program rests at: the top, where the pointer shows, at every wait
// for input; one below, where MouseReset leaves it, while the main screen's commands run.
inline constexpr int kPointerTopLevel = 0;
inline constexpr int kPointerHiddenLevel = -1;

class Platform {
 public:
  Platform(std::unique_ptr<Device> device, std::unique_ptr<Clock> clock,
           std::unique_ptr<Files> files = nullptr);
  ~Platform();

  // Input from then on also comes from the script; ownership passes to the platform.
  void AttachScript(std::unique_ptr<Script> script);

  Framebuffer& Screen() { return screen_; }
  Files& FileSystem() { return *files_; }
  Clock& TimeSource() { return *clock_; }
  // Line printer 1 (a device, a file or a command; LPT1.TXT unless chosen otherwise).
  LinePrinter& Printer() { return printer_; }
  // The program's own files, which the printer checks its target against at every open.
  void SetOwnFiles(OwnFiles own) { own_ = std::move(own); }
  // Closes every record file and ends a print run, so that one query's output is one job:
  // what the commands that work on files by themselves do before they start and when they
  // end. Throws PlatformFailure when the printer cannot take the rest of its run.
  void CloseAllFiles() {
    files_->CloseAll();
    printer_.Close();
  }
  // Serial ports 1 and 2, for the modem.
  SerialPorts& Serial() { return serial_; }

  // Display: the 640 x 480 x 16 mode, cleared to colour 0.
  void SetGraphicsMode();

  // Keyboard: "" when no key is waiting, one byte for an ordinary key, NUL + scan code for an
  // extended key. Never waits.
  std::string PollKey();

  // Pointer. MouseReset returns -1 when a pointing device is present, 0 when not, and leaves
  // the pointer hidden at level -1. MouseShow and MouseHide raise and lower the visibility
  // level by one; the pointer shows only at the top level, 0, and MouseShow there changes
  // nothing. Without a device the pointer never shows and MouseState reads 0, 0, 0; the
  // level is kept all the same, so that it is checked the same way. Code moves the level
  // through the guards of platform/pointer_guard.h, which pair every change with its undoing.
  int MouseReset();
  void MouseShow();
  void MouseHide();
  int PointerLevel() const { return visibility_; }
  // Sets the level to one that PointerLevel() gave earlier: how a guard ends.
  void RestorePointerLevel(int level);
  // Reports a level other than expected at the point named by where, as Idle() does for
  // waits for input (above).
  void CheckPointerLevel(int expected, std::string_view where);
  PointerReading MouseState();
  // What the last MouseReset found: whether a pointing device is there to be read.
  bool PointerPresent() const { return pointerPresent_; }

  // Clock. WaitTicks waits, reading no input, until the 18.2 Hz tick has advanced n times
  // (n <= 0 returns at once). DateString is "MM-DD-YYYY", TimeString "HH:MM:SS" (24 h).
  void WaitTicks(int n);
  std::int64_t Ticks();
  std::string DateString();
  std::string TimeString();

  // The wait point described above, for a loop that waits for input: the pointer must be
  // at the top level. May throw QuitRequested, and PointerLevelError in a scripted run.
  void Idle();
  // The same for a loop that waits until a held button is let go, where the pointer may be
  // hidden (a pressed button being shown). May throw QuitRequested.
  void IdleWhileHeld();
  // The work point: a running job (a sort's passes, a print run) calls it before each poll of
  // the keyboard and the pointer. Input a script held for the job is handed over, and the
  // window may show the job's progress. Never waits.
  void JobPoll();

 private:
  void UpdatePointerVisibility();

  std::unique_ptr<Device> device_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Script> script_;
  ScriptedInput scripted_;
  Framebuffer screen_;
  OwnFiles own_;
  LinePrinter printer_;
  SerialPorts serial_;
  bool pointerPresent_ = false;
  int visibility_ = -1;          // 0 is the top level, where the pointer shows
  bool levelFaultSaid_ = false;  // a run without a script reports one wrong level, once
};

}  // namespace bluefern
