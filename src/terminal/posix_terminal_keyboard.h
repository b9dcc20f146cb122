// The keyboard of the real terminal, or of whatever stdin is: the bytes are
// decoded by KeyDecoder (key_decoder.h) and kept in the order typed.
// Adapter of Keyboard: read(2) and poll(2) on the input descriptor.
//
// Ctrl-Break is Ctrl-C: the terminal turns it into SIGINT, whose handler
// notes it at once (SignalNotes), whatever the program is doing, and wakes
// a wait under way. When stdin is no terminal (a file or pipe of keys), the
// end of the input acts as Ctrl-Break at the first wait that finds no key
// left, so a script that runs out cannot leave the program hanging. A
// terminal that goes away ends the program at once.
#pragma once

#include <functional>

#include "console/devices.h"
#include "terminal/key_decoder.h"
#include "terminal/posix_signal_notes.h"

namespace quotaman {

class TerminalKeyboard : public Keyboard {
 public:
  struct Hooks {
    // A signal note arrived during a wait (resize, resume): redraw.
    std::function<void()> onWake;
    // The terminal is gone; not expected to return (TerminalMode::abandon).
    std::function<void()> onTerminalGone;
  };

  TerminalKeyboard(int inputFd, SignalNotes& notes, Hooks hooks);

  Key waitKey() override;
  bool breakPending() override { return notes_.breakNoted(); }
  void discardTypeAhead() override;

 private:
  // Waits once for input, a signal note or the escape time-out, and takes
  // what came.
  void pollOnce();
  void readInput();
  void inputGone();

  int inputFd_;
  bool inputIsTerminal_;
  bool inputEnded_ = false;
  SignalNotes& notes_;
  Hooks hooks_;
  KeyDecoder decoder_;
};

}  // namespace quotaman
