// The one interface between the program and the machine: display, keyboard, pointer, clock,
// files and wait points. Built on a Device (SDL window, terminal or headless), a Clock (real or
// virtual) and, optionally, a Script that feeds input at wait points.
//
// Wait points: every loop that waits for the user calls Idle() once per pass in which it
// found nothing to do. That is where the window is presented, the processor given back,
// script lines taken and a request to quit (window closed, SIGINT/SIGTERM, script ended)
// turned into QuitRequested. Working loops that merely poll for Esc never call Idle().
#pragma once

#include "layers.h"
BLUEFERN_LAYER_OF(kPlatform);

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/framebuffer.h"
#include "platform/line_printer.h"
#include "platform/scripted_input.h"
#include "platform/serial_port.h"

namespace bluefern {

class Script;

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
  // the pointer hidden. MouseShow and MouseHide raise and lower the visibility level; the
  // pointer shows only at the top level. Without a device they do nothing and MouseState
  // reads 0, 0, 0.
  int MouseReset();
  void MouseShow();
  void MouseHide();
  PointerReading MouseState();
  // What the last MouseReset found: whether a pointing device is there to be read.
  bool PointerPresent() const { return pointerPresent_; }

  // Clock. WaitTicks waits, reading no input, until the 18.2 Hz tick has advanced n times
  // (n <= 0 returns at once). DateString is "MM-DD-YYYY", TimeString "HH:MM:SS" (24 h).
  void WaitTicks(int n);
  std::int64_t Ticks();
  std::string DateString();
  std::string TimeString();

  // The wait point described above. May throw QuitRequested.
  void Idle();
  // The work point: a running job (a sort's passes, a print run) calls it before each poll of
  // the keyboard and the pointer. Input a script held for the job is handed over, and the
  // window may show the job's progress. Never waits.
  void JobPoll();

  // Makes SIGINT, SIGTERM and SIGHUP ask for a quit at the next wait point.
  static void CatchStopSignals();

 private:
  void UpdatePointerVisibility();

  std::unique_ptr<Device> device_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Script> script_;
  ScriptedInput scripted_;
  Framebuffer screen_;
  LinePrinter printer_;
  SerialPorts serial_;
  bool pointerPresent_ = false;
  int visibility_ = -1;  // 0 is the top level, where the pointer shows
};

}  // namespace bluefern
