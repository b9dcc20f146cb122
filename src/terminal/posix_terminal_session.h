// The program on the real terminal: raw mode and the signal handlers for the
// whole run, the terminal display and keyboard on stdin and stdout, and the
// console wired to them and to the printer, tone and clock devices main
// hands in. Adapter: the process's standard input and output.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/devices.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/posix_terminal_display.h"
#include "terminal/posix_terminal_keyboard.h"
#include "terminal/posix_terminal_mode.h"

namespace quotaman {

struct HostDevices {
  PrinterPort& printer;
  ToneOutput& tones;
  Clock& clock;
};

class TerminalSession {
 public:
  // Enters raw mode and clears the terminal.
  explicit TerminalSession(HostDevices devices);
  // Leaves the terminal at rest if run() did not.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Runs the program on the console until it ends (a program that returns
  // gets the normal end) and returns the exit status. The terminal is left
  // showing the last screen, with the cursor and colours where the program
  // left them, and its settings put back. An exception that escapes the
  // program is reported on stderr after that, as a failed run.
  int run(const std::function<void(Console&)>& program);

  // For waits elsewhere that must end at Ctrl-Break (breakWatchFds,
  // pollBreak).
  TerminalKeyboard& keyboard() { return keyboard_; }

 private:
  void end();

  SignalNotes notes_;
  TerminalMode mode_;
  TerminalDisplay display_;
  TerminalKeyboard keyboard_;
  Console console_;
  bool ended_ = false;
};

}  // namespace quotaman
