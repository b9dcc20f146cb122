// The PC screen shown on the real terminal: frames built by TerminalFrame
// (terminal_frame.h, where every byte sent is listed), each written in one
// write() to the terminal's top-left corner. In the background nothing is
// written (the terminal is another job's then); back in the foreground the
// whole screen is drawn again. Adapter of Display: write(2) and the
// TIOCGWINSZ ioctl on the output descriptor; a full terminal is waited for
// through DescriptorWait (posix_descriptor_wait.h), which polls it.
//
// Where the terminal can be asked (measureGlyphWidth), the display finds out
// before its first frame, and again before the first after each resume, how
// wide the terminal draws the ambiguous glyphs (glyphWidthProbe), and builds
// its frames for that width from then on.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/terminal_frame.h"

namespace quotaman {

class TerminalDisplay : public Display {
 public:
  // onTerminalGone runs when the terminal no longer takes output; it is not
  // expected to return (TerminalMode::abandon). takeTerminal says whether
  // the program may write to its terminal now (TerminalMode::takeTerminal);
  // none: always.
  TerminalDisplay(int outputFd, SignalNotes& notes, std::function<void()> onTerminalGone,
                  std::function<bool()> takeTerminal = {}, FrameSettings settings = {});

  // Waits at most timeoutMs for the terminal's answer to CSI 6 n and gives
  // the cursor's column in it; none without an answer.
  using CursorColumnWait = std::function<std::optional<int>(int timeoutMs)>;
  // From now on the glyphs' width is measured before the next frame and
  // after each resume, the answer waited for by awaitColumn. A terminal
  // that does not answer keeps the width it had (at first, one cell).
  void measureGlyphWidth(CursorColumnWait awaitColumn);
  const FrameSettings& frameSettings() const { return settings_; }

  void present(const PcScreen& screen, DrawReason reason) override;

  // Acts on a resize or a resume noted by the signal handlers: measures the
  // terminal again and redraws the last screen presented from scratch.
  void refresh();

  // Rings the terminal's bell after the frame of the last screen presented,
  // which is drawn first if it is not on the terminal yet, so that the bell
  // comes in order with the frames. In the background nothing rings.
  void ringBell();

  // The last frame, and the terminal left at rest showing it (end of run).
  void finish(const PcScreen& screen);

 private:
  void takeNotes();
  void measure();
  // False in the background; the next frame drawn is then a whole one.
  bool mayDraw();
  // Just before a frame, when a measure is due.
  void measureGlyphsIfDue();
  void write(std::string_view bytes);

  int outputFd_;
  SignalNotes& notes_;
  std::function<void()> onTerminalGone_;
  std::function<bool()> takeTerminal_;
  FrameSettings settings_;
  CursorColumnWait awaitColumn_;
  bool measureDue_ = false;
  TerminalFrame frame_;
  FramePacer pacer_;
  const PcScreen* lastScreen_ = nullptr;
  bool tooSmall_ = false;
};

}  // namespace quotaman
