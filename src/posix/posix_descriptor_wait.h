// The one wait of the program's devices on a descriptor: until it is ready
// (readable or writable), a deadline passes, or Ctrl-Break. The printer
// waits on LPT1 this way, the displays on their output and the keyboard on
// its input, each with the same rules:
//
// - Ctrl-Break is looked at before every poll. Once it is noted the wait
//   does not wait: the poll only looks whether the descriptor is ready now,
//   and the wait ends with Break when it is not. A device that takes or
//   gives bytes at once is therefore never held up by a Ctrl-Break; only a
//   wait that would go on is ended.
// - During the poll the break watch's descriptors are polled beside the
//   one waited on; when one turns readable, Ctrl-Break is looked at again,
//   and a Ctrl-Break then ends the wait unless the descriptor is ready too.
// - A watched descriptor readable without a Ctrl-Break (a resize noted, a
//   key typed ahead) would wake every poll at once. It is left out of the
//   wait from then on, and Ctrl-Break is looked at every breakRecheck
//   instead; or, for a wait that asks so (OnNote::EndWait), it ends the
//   wait, so that its owner can act on the note.
// - A signal that interrupts the poll (EINTR) ends nothing by itself: the
//   handler may have noted Ctrl-Break, which the look before the next poll
//   sees, and the wait goes on to the same deadline.
// - Ready says that the descriptor is ready or in a state (an error, a
//   hang-up) that its next read or write reports.
//
// Adapter: poll(2), and clock_gettime(CLOCK_MONOTONIC) through
// std::chrono::steady_clock for the deadline.
#pragma once

#include <poll.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

namespace quotaman {

// Where a wait learns of Ctrl-Break. The signal handlers note it and write
// a byte into a pipe; from a terminal that is not the controlling one it
// arrives as a byte of the input. Implemented by the signal notes and by
// the keyboard of the terminal.
class BreakWatch {
 public:
  virtual ~BreakWatch() = default;
  // The descriptors that turn readable when Ctrl-Break may have been
  // pressed: polled beside what is waited for. Two at most.
  virtual std::vector<int> breakWatchFds() const = 0;
  // Never blocks: takes what made those descriptors readable where that is
  // the watch's to take, and says whether Ctrl-Break is noted.
  virtual bool pollBreak() = 0;
};

enum class Readiness { Readable, Writable };

// What a watched descriptor readable without a Ctrl-Break does to a wait.
enum class OnNote {
  WaitOn,   // the wait goes on, looking at Ctrl-Break every breakRecheck
  EndWait,  // the wait ends with WaitEnd::Note
};

enum class WaitEnd {
  Ready,     // the descriptor is ready, or its next call says what is wrong
  Deadline,  // the deadline passed first
  Break,     // Ctrl-Break
  Note,      // a watched descriptor turned readable without Ctrl-Break (OnNote::EndWait)
  Failed,    // poll itself failed; errno says why
};

// One wait, over as many polls as it takes; a loop that waits again after
// each write or read keeps one, so that a watched descriptor found readable
// without a Ctrl-Break stays out of the polls that follow.
class DescriptorWait {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::time_point noDeadline = Clock::time_point::max();
  // How often Ctrl-Break is looked at once the watch's descriptors are left
  // out of the wait: quick enough to feel immediate at the key.
  static constexpr std::chrono::milliseconds breakRecheck{100};

  // breakWatch: none when nothing but the descriptor and the deadline ends
  // the wait.
  DescriptorWait(int fd, Readiness readiness, BreakWatch* breakWatch,
                 OnNote onNote = OnNote::WaitOn);

  // Waits until the descriptor is ready, the deadline passes or Ctrl-Break.
  // A deadline already passed makes the wait one look whether the
  // descriptor is ready.
  WaitEnd until(Clock::time_point deadline);

 private:
  static constexpr std::size_t maxWatched = 2;

  // The descriptors to poll this time: the one waited on, then the watch's
  // while they are watched and Ctrl-Break is not yet noted.
  std::size_t prepare(bool breakNoted);
  int pollTimeoutMs(Clock::time_point deadline, bool breakNoted) const;
  bool watchedReadable(std::size_t polled) const;

  BreakWatch* breakWatch_;
  OnNote onNote_;
  std::array<pollfd, 1 + maxWatched> fds_{};
  std::size_t watchedCount_ = 0;
  bool watchQuiet_ = false;  // a watched descriptor was readable without a Ctrl-Break
};

}  // namespace quotaman
