#include "terminal/posix_plain_text_display.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace quotaman {

PlainTextDisplay::PlainTextDisplay(int outputFd, SignalNotes& notes)
    : outputFd_(outputFd), notes_(notes) {}

void PlainTextDisplay::present(const PcScreen& screen, DrawReason) {
  if (!write(transcript_.update(screen))) {
    throw TextOutputFailure{failureErrno_};
  }
}

void PlainTextDisplay::finish(const PcScreen& screen) noexcept {
  try {
    write(transcript_.finish(screen));
  } catch (const std::bad_alloc&) {
    failureErrno_ = ENOMEM;
  }
}

bool PlainTextDisplay::write(std::string_view text) {
  if (failureErrno_ != 0) {
    return false;
  }
  while (!text.empty()) {
    if (!waitUntilWritable()) {
      return true;
    }
    // A pipe that polls writable takes PIPE_BUF bytes without blocking.
    const std::size_t part = std::min<std::size_t>(text.size(), PIPE_BUF);
    const ssize_t written = ::write(outputFd_, text.data(), part);
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      // A write of nothing at all would be retried for ever; it is a failure
      // too, and says no more than an I/O error.
      failureErrno_ = written < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

bool PlainTextDisplay::waitUntilWritable() {
  for (;;) {
    pollfd fds[2] = {{outputFd_, POLLOUT, 0}, {notes_.wakeFd(), POLLIN, 0}};
    const bool breakNoted = notes_.breakNoted();
    const int ready = poll(fds, 2, breakNoted ? 0 : -1);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    // Writable, or failed in a way the write itself will report.
    if (ready < 0 || fds[0].revents != 0) {
      return true;
    }
    if (breakNoted) {
      return false;
    }
    // Nothing but a signal note: a resize means nothing to text, and a
    // Ctrl-Break is looked at on the next round.
    notes_.drainWake();
  }
}

}  // namespace quotaman
