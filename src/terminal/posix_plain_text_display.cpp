#include "terminal/posix_plain_text_display.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quotaman {

PlainTextDisplay::PlainTextDisplay(int outputFd, SignalNotes& notes,
                                   std::function<void()> onOutputGone)
    : outputFd_(outputFd), notes_(notes), onOutputGone_(std::move(onOutputGone)) {}

void PlainTextDisplay::present(const PcScreen& screen, DrawReason) {
  write(transcript_.update(screen));
}

void PlainTextDisplay::finish(const PcScreen& screen) {
  write(transcript_.finish(screen));
}

void PlainTextDisplay::write(std::string_view text) {
  while (!text.empty()) {
    if (!waitUntilWritable()) {
      return;
    }
    // A pipe that polls writable takes PIPE_BUF bytes without blocking.
    const std::size_t part = std::min<std::size_t>(text.size(), PIPE_BUF);
    const ssize_t written = ::write(outputFd_, text.data(), part);
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      onOutputGone_();
      return;
    }
  }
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
