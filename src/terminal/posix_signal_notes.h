// What the signal handlers tell the program's main loop: Ctrl-Break was
// pressed, the terminal must be drawn again. A handler may do almost nothing
// safely, so it sets a flag and writes one byte into a pipe (the self-pipe),
// which wakes a wait that polls the pipe beside its descriptor. As the
// break watch of a wait (posix_descriptor_wait.h) the notes are only read:
// the wake bytes stay in the pipe for the keyboard, which runs the redraw.
// Adapter: a POSIX pipe, written from signal handlers.
#pragma once

#include <atomic>
#include <vector>

#include "posix/posix_descriptor_wait.h"

namespace quotaman {

class SignalNotes : public BreakWatch {
 public:
  SignalNotes();  // throws std::system_error when no pipe can be made
  ~SignalNotes() override;
  SignalNotes(const SignalNotes&) = delete;
  SignalNotes& operator=(const SignalNotes&) = delete;

  // Async-signal-safe, for the signal handlers; the keyboard notes a
  // Ctrl-C it reads as a byte the same way.
  void noteBreak() noexcept;
  void noteRedraw() noexcept;
  // The program was continued after a stop: a redraw, and whatever the
  // terminal is now (the sysop may have come back on another) is measured
  // again.
  void noteResume() noexcept;

  // Ctrl-Break stays noted once pressed.
  bool breakNoted() const noexcept { return break_.load(); }
  // True once after each noteRedraw().
  bool takeRedraw() noexcept { return redraw_.exchange(false); }
  // True once after each noteResume().
  bool takeResume() noexcept { return resume_.exchange(false); }

  // Readable while a note is unread; poll it beside the input.
  int wakeFd() const noexcept { return readFd_; }
  void drainWake() noexcept;

  // The wake pipe, and breakNoted() taking nothing.
  std::vector<int> breakWatchFds() const override { return {readFd_}; }
  bool pollBreak() override { return breakNoted(); }

 private:
  void wake() noexcept;

  static_assert(std::atomic<bool>::is_always_lock_free, "flags are set from signal handlers");
  std::atomic<bool> break_{false};
  std::atomic<bool> redraw_{false};
  std::atomic<bool> resume_{false};
  int readFd_ = -1;
  int writeFd_ = -1;
};

}  // namespace quotaman
