#include "posix/posix_descriptor_wait.h"

#include <algorithm>
#include <cassert>
#include <cerrno>

namespace quotaman {

namespace {

// A poll never sleeps longer than this in one go; a longer wait is more
// polls, which keeps the milliseconds within an int.
constexpr int longestPollMs = 60'000;

}  // namespace

DescriptorWait::DescriptorWait(int fd, Readiness readiness, BreakWatch* breakWatch, OnNote onNote)
    : breakWatch_(breakWatch), onNote_(onNote) {
  fds_[0] = pollfd{fd, static_cast<short>(readiness == Readiness::Readable ? POLLIN : POLLOUT), 0};
  if (breakWatch_ == nullptr) {
    return;
  }
  for (const int watched : breakWatch_->breakWatchFds()) {
    assert(watchedCount_ < maxWatched && "a break watch has two descriptors at most");
    if (watchedCount_ < maxWatched) {
      fds_[1 + watchedCount_++] = pollfd{watched, POLLIN, 0};
    }
  }
}

WaitEnd DescriptorWait::until(Clock::time_point deadline) {
  for (;;) {
    const bool notedBefore = breakWatch_ != nullptr && breakWatch_->pollBreak();
    const std::size_t polled = prepare(notedBefore);
    if (::poll(fds_.data(), polled, pollTimeoutMs(deadline, notedBefore)) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return WaitEnd::Failed;
    }
    bool notedDuring = false;
    if (watchedReadable(polled)) {
      notedDuring = breakWatch_->pollBreak();
      if (!notedDuring) {
        if (onNote_ == OnNote::EndWait) {
          return WaitEnd::Note;
        }
        watchQuiet_ = true;
      }
    }
    if (fds_[0].revents != 0) {
      return WaitEnd::Ready;
    }
    if (notedBefore || notedDuring) {
      return WaitEnd::Break;
    }
    if (Clock::now() >= deadline) {
      return WaitEnd::Deadline;
    }
  }
}

std::size_t DescriptorWait::prepare(bool breakNoted) {
  fds_[0].revents = 0;
  if (breakNoted || watchQuiet_) {
    return 1;
  }
  for (std::size_t i = 1; i <= watchedCount_; ++i) {
    fds_[i].revents = 0;
  }
  return 1 + watchedCount_;
}

int DescriptorWait::pollTimeoutMs(Clock::time_point deadline, bool breakNoted) const {
  if (breakNoted) {
    return 0;
  }
  const int recheckMs = watchQuiet_ ? static_cast<int>(breakRecheck.count()) : longestPollMs;
  if (deadline == noDeadline) {
    // No deadline and nothing to look at again: the poll sleeps until
    // something happens, so an idle wait costs no wake-ups.
    return watchQuiet_ ? recheckMs : -1;
  }
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) {
    return 0;
  }
  // Rounded up, so that the wait never ends a little before the deadline
  // and turns into a run of polls of no time at all.
  const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(leftMs)>(leftMs, recheckMs));
}

bool DescriptorWait::watchedReadable(std::size_t polled) const {
  return std::any_of(fds_.begin() + 1, fds_.begin() + static_cast<std::ptrdiff_t>(polled),
                     [](const pollfd& watched) { return watched.revents != 0; });
}

}  // namespace quotaman
