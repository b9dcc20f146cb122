#include "terminal/posix_plain_text_display.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "posix/posix_descriptor_wait.h"

namespace quotaman {

PlainTextDisplay::PlainTextDisplay(int outputFd, SignalNotes& notes, TranscriptRows rows,
                                   TextCharset charset)
    : outputFd_(outputFd), notes_(notes), transcript_(rows, charset) {}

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
  // A resize noted meanwhile means nothing to text; once Ctrl-Break is
  // noted the wait only looks whether the output takes more. Writable, or
  // failed in a way the write itself will report: true.
  DescriptorWait room(outputFd_, Readiness::Writable, &notes_);
  return room.until(DescriptorWait::noDeadline) != WaitEnd::Break;
}

}  // namespace quotaman
