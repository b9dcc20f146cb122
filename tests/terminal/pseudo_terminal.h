// A pseudo-terminal for the tests of the terminal adapters: the slave side
// is the terminal the program would have, the master side what the
// terminal emulator would see (the frames) and send (the keys). Opened
// without becoming anyone's controlling terminal.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace quotaman::testing {

class PseudoTerminal {
 public:
  PseudoTerminal();  // throws std::runtime_error when none can be opened
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int masterFd() const { return master_; }
  int slaveFd() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Typed on the terminal's keyboard.
  void type(std::string_view bytes);
  // Typed, and waited for (at most 2 s) until every byte is ready to be
  // read on the program's side: the terminal passes keys on a little later.
  // For bytes that raw mode passes on, not for signal keys.
  void typeAndWait(std::string_view bytes);
  // Bytes typed and not yet read on the program's side.
  int unread() const;
  // What the program has written so far, without waiting.
  std::string output();
  // Reads on the program's side what was typed, until `count` bytes came
  // or timeoutMs passed without any.
  std::string readTyped(std::size_t count, int timeoutMs = 2'000);

  termios settings() const;
  void set(const termios& settings);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// A terminal's settings as a shell leaves them: lines, echo, the signal keys
// on, CR read as a line end.
termios cookedSettings(const termios& from);

// The settings that count for the tests, as text, so that a difference
// shows in a failure message.
std::string describeSettings(const termios& settings);

}  // namespace quotaman::testing
