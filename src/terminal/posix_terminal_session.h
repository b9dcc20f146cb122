// The program on the real terminal: raw mode and the signal handlers for the
// whole run, the terminal display and keyboard on stdin and stdout, and the
// console wired to them and to the printer, tone and clock devices main
// hands in. Adapter: the process's standard input and output.
//
// When standard output is no terminal the screen goes to it as plain text
// (posix_plain_text_display.h) instead; the terminal, if the keys come from
// one, is then left in its own mode, and the signal handlers are the same.
// An output that fails to take the text ends the run with one line on
// standard error naming the failure, and a failed run's status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/answering_keyboard.h"
#include "console/console.h"
#include "console/devices.h"
#include "terminal/posix_plain_text_display.h"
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

enum class ScreenOutput {
  Terminal,   // the PC screen drawn on the terminal on standard output
  PlainText,  // its lines written to standard output as they leave it
};

struct SessionChoices {
  ScreenOutput screen = ScreenOutput::Terminal;
  // Answers typed at their prompts ahead of the keys (answering_keyboard.h).
  std::vector<PromptAnswer> answers;
};

class TerminalSession {
 public:
  // On the terminal: enters raw mode and clears it. As plain text: writes
  // nothing until a line leaves the screen.
  explicit TerminalSession(HostDevices devices, SessionChoices choices = {});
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

  // What an error ending of the run named as its cause ("error 19 at 5196:
  // LPT1: ..."); empty after any other end.
  const std::string& failure() const { return failure_; }

  // For waits elsewhere that must end at Ctrl-Break (breakWatchFds,
  // pollBreak).
  TerminalKeyboard& keyboard() { return keyboard_; }

 private:
  void end();

  SignalNotes notes_;
  TerminalMode mode_;
  // One of the two, as chosen; display_ is the one in use.
  std::optional<TerminalDisplay> terminalDisplay_;
  std::optional<PlainTextDisplay> plainTextDisplay_;
  Display& display_;
  TerminalKeyboard keyboard_;
  AnsweringKeyboard answeringKeyboard_;
  Console console_;
  std::string failure_;
  bool ended_ = false;
};

}  // namespace quotaman
