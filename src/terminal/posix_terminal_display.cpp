#include "terminal/posix_terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

#include "posix/posix_descriptor_wait.h"
#include "posix/posix_steady_clock.h"

namespace quotaman {

namespace {

// The room for the frames held, in the program's own data rather than on
// its heap: the heap a start leaves is the same with or without it, so that
// under a tight limit of memory a run either cannot start or runs to its
// end as before. The one display of a run holds its frames there; another
// made while it lives writes each frame at once.
std::array<char, TerminalDisplay::heldFrameBytes> heldFrameRoom;
bool heldFrameRoomTaken = false;

}  // namespace

TerminalDisplay::TerminalDisplay(int outputFd, SignalNotes& notes,
                                 std::function<void()> onTerminalGone,
                                 std::function<bool()> takeTerminal, FrameSettings settings)
    : outputFd_(outputFd),
      notes_(notes),
      onTerminalGone_(std::move(onTerminalGone)),
      takeTerminal_(std::move(takeTerminal)),
      settings_(settings),
      frame_(settings) {
  if (!heldFrameRoomTaken) {
    heldFrameRoomTaken = true;
    heldRoom_ = heldFrameRoom.data();
  }
  measure();
}

TerminalDisplay::~TerminalDisplay() {
  if (heldRoom_ != nullptr) {
    heldFrameRoomTaken = false;
  }
}

void TerminalDisplay::measureGlyphWidth(CursorQuestion asked, std::function<void()> lookForAnswer) {
  asked_ = std::move(asked);
  lookForAnswer_ = std::move(lookForAnswer);
  measureDue_ = static_cast<bool>(asked_);
}

std::string TerminalDisplay::glyphProbeIfDue() {
  if (!measureDue_) {
    return {};
  }
  measureDue_ = false;
  answerDue_ = true;
  asked_(glyphProbeTimeoutMs);
  // The probe's glyph goes under the whole frame that follows.
  frame_.invalidate();
  return glyphWidthProbe();
}

void TerminalDisplay::glyphColumnAnswered(int column) {
  if (!answerDue_) {
    return;
  }
  answerDue_ = false;
  const std::optional<GlyphWidth> glyphs = glyphWidthFromColumn(column);
  if (!glyphs || *glyphs == settings_.glyphs) {
    return;
  }
  settings_.glyphs = *glyphs;
  frame_ = TerminalFrame(settings_);
  pacer_.force();
  if (!lookingForAnswer_) {
    refresh();  // else the frame about to be drawn is the new one
  }
}

void TerminalDisplay::present(const PcScreen& screen, DrawReason reason) {
  const bool mayHold = std::exchange(mayHold_, false);
  lastScreen_ = &screen;
  takeNotes();
  if (answerDue_ && lookForAnswer_) {
    lookingForAnswer_ = true;
    lookForAnswer_();
    lookingForAnswer_ = false;
  }
  if (tooSmall_) {
    return;  // the model goes on; it is drawn whole once the window is large enough
  }
  const std::int64_t nowMs = steadyCoarseNowMs();
  if (heldSize_ != 0 && nowMs - heldSinceMs_ >= heldFrameMs) {
    sendHeldFrames();
  }
  if (!pacer_.due(screen.revision(), reason, nowMs)) {
    return;
  }
  // A frame that is held is built as any other; whether the terminal is
  // still the program's is asked once, when the frames held go out. The
  // question of the glyphs' width goes out at once, as its answer is timed.
  const bool holding = mayHold && !measureDue_ && heldRoom_ != nullptr;
  if (!holding) {
    if (!mayDraw()) {
      return;
    }
    takeNotes();  // coming back from the background notes a redraw
    if (tooSmall_) {
      return;
    }
  }
  std::string bytes = glyphProbeIfDue();
  bytes += frame_.update(screen);
  if (!holding) {
    write(bytes);
  } else {
    if (heldSize_ + bytes.size() > heldFrameBytes) {
      sendHeldFrames();
    }
    if (heldSize_ == 0) {
      heldSinceMs_ = nowMs;
    }
    if (bytes.size() > heldFrameBytes) {
      if (mayDraw()) {
        writeWhole(bytes);
      }
    } else {
      hold(bytes);
    }
  }
  pacer_.drawn(screen.revision(), nowMs);
}

void TerminalDisplay::refresh() {
  if (lastScreen_ != nullptr) {
    present(*lastScreen_, DrawReason::Wait);
  }
}

void TerminalDisplay::ringBell() {
  refresh();
  if (!mayDraw()) {
    return;  // the terminal is another job's
  }
  write(bellBytes);
}

void TerminalDisplay::finish(const PcScreen& screen) {
  lastScreen_ = &screen;
  takeNotes();
  if (!mayDraw()) {
    return;  // an end in the background leaves the terminal to its job
  }
  takeNotes();
  if (tooSmall_) {
    // The screen cannot be shown; at least leave the colours and the cursor
    // as a normal end would.
    write(frame_.finishTooSmall(screen));
    return;
  }
  // A question due now would be answered after the program has ended: the
  // last frame keeps the width the frames had.
  measureDue_ = false;
  write(frame_.finish(screen));
}

void TerminalDisplay::takeNotes() {
  if (!notes_.takeRedraw()) {
    return;
  }
  // The sysop may come back on another terminal than the one left.
  if (notes_.takeResume() && asked_) {
    measureDue_ = true;
  }
  measure();
  frame_.invalidate();
  pacer_.force();
  dropHeldFrames();
}

void TerminalDisplay::measure() {
  winsize size{};
  // Output that is no terminal (a file, a pipe) has no size to respect.
  if (ioctl(outputFd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    tooSmall_ = false;
    return;
  }
  tooSmall_ = size.ws_col < screenColumns || size.ws_row < screenRows;
  if (tooSmall_ && mayDraw()) {
    write(frame_.tooSmall(size.ws_col, size.ws_row));
  }
}

bool TerminalDisplay::mayDraw() {
  if (!takeTerminal_ || takeTerminal_()) {
    return true;
  }
  // Whatever runs in the foreground meanwhile draws over the screen.
  frame_.invalidate();
  pacer_.force();
  dropHeldFrames();
  return false;
}

void TerminalDisplay::sendHeldFrames() {
  if (heldSize_ == 0 || !mayDraw()) {
    return;  // in the background what was held is dropped (mayDraw)
  }
  writeHeld();
}

void TerminalDisplay::hold(std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), heldRoom_ + heldSize_);
  heldSize_ += bytes.size();
}

void TerminalDisplay::writeHeld() {
  // Nothing is held from here on; the room is not written to again before
  // the write is done.
  const std::string_view frames(heldRoom_, heldSize_);
  heldSize_ = 0;
  writeWhole(frames);
}

void TerminalDisplay::write(std::string_view bytes) {
  if (heldSize_ != 0 && heldSize_ + bytes.size() <= heldFrameBytes) {
    hold(bytes);
    writeHeld();
    return;
  }
  if (heldSize_ != 0) {
    writeHeld();
  }
  writeWhole(bytes);
}

void TerminalDisplay::writeWhole(std::string_view bytes) {
  // One write() per frame, or for the frames held; a terminal may still
  // take it in parts.
  DescriptorWait room(outputFd_, Readiness::Writable, &notes_);
  while (!bytes.empty()) {
    const ssize_t written = ::write(outputFd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      // SIGTTOU interrupts a write from the background (stty tostop): the
      // rest of the frame waits for the foreground, drawn whole.
      if (!mayDraw()) {
        return;
      }
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal set non-blocking by another program, and full: wait
      // until it takes more, or until Ctrl-Break, which gives up the rest
      // of the frame (the terminal no longer shows what the next frame
      // would build on) so that the program can end.
      if (room.until(DescriptorWait::noDeadline) == WaitEnd::Break) {
        frame_.invalidate();
        return;
      }
    } else {
      onTerminalGone_();
      return;
    }
  }
}

}  // namespace quotaman
