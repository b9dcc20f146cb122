// The terminal in raw mode for the whole run, and the signal handlers that
// put it back the way it was on every way out. Adapter: POSIX termios
// (tcgetattr, tcsetattr) and sigaction. It
// owns the process's handlers for the terminal signals, so only one may
// exist at a time.
//
// Raw mode here means: no echo, no line buffering, no flow control and no
// output translation, but the signal keys stay on, so that Ctrl-C is noted
// at once as Ctrl-Break whatever the program is doing, and Ctrl-Z suspends.
//
// What each signal does while it exists:
//   SIGINT           Ctrl-Break noted (SignalNotes::noteBreak)
//   SIGWINCH         the display redrawn (SignalNotes::noteRedraw)
//   SIGTSTP          terminal put back, then the process stops
//   SIGCONT          raw mode again, the display redrawn from scratch
//   SIGTERM, SIGHUP  terminal put back, exit status 128 + signal number
//   SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT
//                    terminal put back, then the signal's own action
//                    (a core dump) by raising it again
//   SIGPIPE          ignored: a write to a vanished reader fails instead
//   SIGXFSZ          ignored: a write past the file size limit fails instead
#pragma once

#include "terminal/posix_signal_notes.h"

namespace quotaman {

class TerminalMode {
 public:
  // Enters raw mode on inputFd when it is a terminal, else on outputFd when
  // that is one, and installs the handlers. outputFd gets the emergency
  // bytes that show the cursor again.
  TerminalMode(int inputFd, int outputFd, SignalNotes& notes);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Puts back the terminal settings, once the output written so far has
  // gone out, and the signal handlers found at start. Safe to call twice.
  void restore();

  // The terminal has gone away (hang-up, read errors): puts back what can
  // be put back and ends the process at once with 128 + SIGHUP, without
  // waiting for tones or anything else that might never finish.
  [[noreturn]] static void abandon();
};

}  // namespace quotaman
