#include "terminal/posix_terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

namespace quotaman {

TerminalKeyboard::TerminalKeyboard(int inputFd, SignalNotes& notes, Hooks hooks)
    : inputFd_(inputFd),
      inputIsTerminal_(isatty(inputFd) != 0),
      notes_(notes),
      hooks_(std::move(hooks)) {}

Key TerminalKeyboard::waitKey() {
  for (;;) {
    if (notes_.breakNoted()) {
      return Key{KeyKind::Break, 0};
    }
    if (const auto key = decoder_.next()) {
      return *key;
    }
    if (inputEnded_) {
      decoder_.finish();
      if (const auto key = decoder_.next()) {
        return *key;
      }
      return Key{KeyKind::Break, 0};
    }
    pollOnce();
  }
}

void TerminalKeyboard::pollOnce() {
  pollfd fds[2] = {{inputFd_, POLLIN, 0}, {notes_.wakeFd(), POLLIN, 0}};
  const auto before = std::chrono::steady_clock::now();
  const int ready = poll(fds, 2, decoder_.msUntilTimeout());
  const auto waited = std::chrono::steady_clock::now() - before;
  decoder_.elapse(
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  if (ready < 0) {
    if (errno != EINTR) {
      inputGone();
    }
    return;
  }
  if (fds[1].revents != 0) {
    notes_.drainWake();
    if (hooks_.onWake) {
      hooks_.onWake();
    }
  }
  if (fds[0].revents != 0) {
    readInput();
  }
}

void TerminalKeyboard::readInput() {
  char bytes[256];
  const ssize_t got = ::read(inputFd_, bytes, sizeof bytes);
  if (got > 0) {
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
    return;
  }
  // End of input, or an error that will not go away: a terminal reads 0 or
  // EIO only once it has hung up.
  inputGone();
}

void TerminalKeyboard::inputGone() {
  if (inputIsTerminal_) {
    hooks_.onTerminalGone();
  }
  inputEnded_ = true;
}

void TerminalKeyboard::discardTypeAhead() {
  decoder_.clear();
  if (inputIsTerminal_) {
    tcflush(inputFd_, TCIFLUSH);
  }
}

}  // namespace quotaman
