// The program's terminal for the whole run: raw mode and the signal
// handlers, and the display and keyboard of standard output and input.
// Adapter: the process's standard input and output.
//
// When standard output is no terminal the screen goes to it as plain text
// (posix_plain_text_display.h) instead; the terminal, if the keys come from
// one, is then left in its own mode, and the signal handlers are the same.
// When standard output carries a file of the report (--csv -) the screen is
// hidden: kept by the console as always, shown nowhere.
// An output that fails to take the text is kept, for the program to say
// once the terminal is put back.
#pragma once

#include <optional>

#include "console/devices.h"
#include "console/pc_screen.h"
#include "console/screen_output.h"
#include "terminal/posix_plain_text_display.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/posix_terminal_display.h"
#include "terminal/posix_terminal_keyboard.h"
#include "terminal/posix_terminal_mode.h"
#include "terminal/terminal_choice.h"

namespace quotaman {

class TerminalSession {
 public:
  // On the terminal: enters raw mode (in the foreground). As plain text:
  // writes nothing until a line leaves the screen. Throws
  // std::system_error when the signal notes get no pipe.
  explicit TerminalSession(ScreenOutput screen, SessionSettings settings = {});
  // Puts the terminal's settings back if end() did not.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  Display& display() { return display_; }
  TerminalKeyboard& keyboard() { return keyboard_; }

  // Acts on a resize or a resume the signal handlers noted: the terminal
  // measured again and its screen drawn again from scratch. Plain text has
  // nothing to redraw.
  void refresh();

  // Rings the terminal's bell, in order with the screen's frames. Plain
  // text and the hidden screen have no bell: a BEL would be a byte of the
  // text.
  void ringBell();

  // The terminal left showing the last screen, with the cursor and colours
  // where the program left them, and its settings put back. Once; later
  // calls do nothing.
  void end(const PcScreen& screen);

  // errno of the plain text's write that failed, 0 while standard output
  // takes everything (and always on the terminal).
  int textFailureErrno() const;

 private:
  SignalNotes notes_;
  TerminalMode mode_;
  // A display that shows nothing, for the hidden screen.
  struct HiddenDisplay : Display {
    void present(const PcScreen&, DrawReason) override {}
  };

  // One of the three, as chosen; display_ is the one in use.
  std::optional<TerminalDisplay> terminalDisplay_;
  std::optional<PlainTextDisplay> plainTextDisplay_;
  HiddenDisplay hiddenDisplay_;
  Display& display_;
  TerminalKeyboard keyboard_;
  bool ended_ = false;
};

}  // namespace quotaman
