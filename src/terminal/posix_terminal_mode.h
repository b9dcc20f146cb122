// The terminal in raw mode for the whole run, and the signal handlers that
// put it back the way it was on every way out. Adapter: POSIX termios
// (tcgetattr, tcsetattr, tcgetsid, tcgetpgrp), sigaction and sigaltstack.
// It owns the process's handlers for the terminal signals, so only one may
// exist at a time.
//
// Raw mode here means: no echo, no line buffering, no flow control and no
// output translation. The keys keep the meanings the program gives them,
// whatever the terminal's own special characters were set to (stty):
// Ctrl-C (byte 3) is Ctrl-Break, Ctrl-Z (byte 26) suspends, Ctrl-\ (byte 28)
// quits, and DEL and BS are plain keys (Backspace). On the controlling
// terminal the terminal itself turns those three into SIGINT, SIGTSTP and
// SIGQUIT, so that Ctrl-C is noted at once, whatever the program is doing.
// On a terminal that is not the controlling one its signals would reach
// other processes (the shell's job, say), so there they are off and the
// three bytes are read as input (TerminalKeyboard acts on them); the same
// on the controlling terminal when the program was started with SIGINT
// ignored, so that Ctrl-C still is Ctrl-Break.
//
// A program in the background never touches its terminal: raw mode is set,
// and the handlers put the terminal back, only while the program's process
// group is the terminal's foreground group. SIGTTIN and SIGTTOU are caught
// and do nothing, so that a call on the terminal from the background fails
// (EINTR) instead of stopping the program.
//
// What each signal does while it exists:
//   SIGINT           Ctrl-Break noted (SignalNotes::noteBreak)
//   SIGWINCH         the display redrawn (SignalNotes::noteRedraw)
//   SIGTSTP          terminal put back, then the process stops; a burst
//                    of them stops it once, and one SIGCONT (fg) resumes it
//   SIGCONT          raw mode again when in the foreground, the display
//                    redrawn from scratch (SignalNotes::noteResume)
//   SIGTTIN, SIGTTOU nothing: the terminal call made from the background fails
//   SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
//   SIGPWR, SIGSTKFLT and the real-time signals SIGRTMIN to SIGRTMAX
//                    terminal put back, exit status 128 + signal number
//   SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGQUIT, SIGILL, SIGTRAP, SIGXCPU,
//   SIGSYS           terminal put back, then the signal's own action
//                    (a core dump) by raising it again; the handlers run on
//                    a stack of their own, so a stack overflow is caught too
//   SIGPIPE          ignored: a write to a vanished reader fails instead
// A signal the program was started with ignored stays ignored: nohup's
// SIGHUP, or SIGINT and SIGQUIT of a job that a shell without job control
// started with &, cannot end or interrupt it. Taken whatever they were are
// only SIGSEGV, SIGBUS, SIGFPE and SIGABRT, since a fault or abort() ends
// the process even where they are ignored, and SIGWINCH, SIGCONT, SIGTTIN
// and SIGTTOU, which end and stop nothing (some shells start their
// background jobs with the last two ignored). Of the signals beside
// SIGTERM and SIGHUP that end the process, SIGUSR1 on, and SIGILL,
// SIGTRAP, SIGXCPU and SIGSYS are moreover taken only where their action
// is still the default one: one a library handles is that library's.
#pragma once

#include <termios.h>

#include "terminal/posix_signal_notes.h"
#include "terminal/terminal_frame.h"

namespace quotaman {

// Where Ctrl-C, Ctrl-Z and Ctrl-\ come from.
enum class SignalKeys {
  FromTerminal,  // the terminal sends SIGINT, SIGTSTP and SIGQUIT for them
  ReadAsBytes,   // the terminal's signals are off; the keyboard reads the bytes
};

inline constexpr unsigned char ctrlCByte = 0x03;
inline constexpr unsigned char ctrlZByte = 0x1A;
inline constexpr unsigned char ctrlBackslashByte = 0x1C;

// The raw settings made from the terminal's own. Pure.
termios rawModeOf(const termios& original, SignalKeys signalKeys);

class TerminalMode {
 public:
  // Finds the terminal (inputFd when it is one, else outputFd when that is
  // one), installs the handlers and enters raw mode when the program is in
  // the foreground (else at the first takeTerminal() that finds it there).
  // outputFd gets the emergency bytes that show the cursor again, those for
  // its kind of terminal (emergencyRestoreFor).
  TerminalMode(int inputFd, int outputFd, SignalNotes& notes,
               TerminalKind terminal = TerminalKind::Unicode);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  SignalKeys signalKeys() const { return signalKeys_; }

  // Puts back the terminal settings, once the output written so far has
  // gone out, and the signal handlers found at start. Safe to call twice.
  void restore();

  // True when the program may use its terminal now: it has none, or its
  // process group is in the foreground there (or the terminal is not the
  // controlling one, where there is no foreground to wait for). Coming back
  // to the foreground it puts raw mode on again and notes a redraw.
  static bool takeTerminal() noexcept;

  // The terminal has gone away (hang-up, read errors): puts back what can
  // be put back and ends the process at once with 128 + SIGHUP, without
  // waiting for tones or anything else that might never finish.
  [[noreturn]] static void abandon();

 private:
  SignalKeys signalKeys_ = SignalKeys::FromTerminal;
};

}  // namespace quotaman
