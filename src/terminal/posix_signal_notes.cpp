#include "terminal/posix_signal_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quotaman {

SignalNotes::SignalNotes() {
  int fds[2];
  // Non-blocking at both ends: a handler must never wait on a full pipe (one
  // unread byte already wakes the loop), and draining stops when it is empty.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "self-pipe");
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
}

SignalNotes::~SignalNotes() {
  ::close(readFd_);
  ::close(writeFd_);
}

void SignalNotes::noteBreak() noexcept {
  break_.store(true);
  wake();
}

void SignalNotes::noteRedraw() noexcept {
  redraw_.store(true);
  wake();
}

void SignalNotes::noteResume() noexcept {
  resume_.store(true);
  noteRedraw();
}

void SignalNotes::wake() noexcept {
  const int savedErrno = errno;  // the interrupted code may be about to read it
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writeFd_, &byte, 1);
  errno = savedErrno;
}

void SignalNotes::drainWake() noexcept {
  char bytes[64];
  while (::read(readFd_, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace quotaman
