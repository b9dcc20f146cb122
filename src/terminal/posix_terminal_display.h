// The PC screen shown on the real terminal: frames built by TerminalFrame
// (terminal_frame.h, where every byte sent is listed), each written in one
// write() to the terminal's top-left corner. In the background nothing is
// written (the terminal is another job's then); back in the foreground the
// whole screen is drawn again. Adapter of Display: write(2) and the
// TIOCGWINSZ ioctl on the output descriptor; a full terminal is waited for
// through DescriptorWait (posix_descriptor_wait.h), which polls it.
//
// Where the terminal can be asked (measureGlyphWidth), the display asks with
// its first frame, and again with the first after each resume, how wide the
// terminal draws the ambiguous glyphs (glyphWidthProbe, sent in the same
// write just before the frame): the frame does not wait for the answer.
// Should the answer (glyphColumnAnswered) say two cells, the frames are
// built for that width from then on, and the screen is drawn again whole
// at once; an answer that never comes changes nothing.
//
// A frame drawn before a key that is typed already (keyTypedAhead) is held
// and goes out in the same write as the frames after it, as one stream of
// the same bytes: with the next frame that is not held, at the latest when
// heldFrameBytes are held or heldFrameMs after the first of them, with the
// bell and with the last frame. A terminal that must be drawn again whole
// (resized, resumed, another job's) gets none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Told that CSI 6 n has been sent, and that its answer is due within
  // timeoutMs (TerminalKeyboard::expectCursorReport).
  using CursorQuestion = std::function<void(int timeoutMs)>;
  // From now on the glyphs' width is asked with the next frame and after
  // each resume. A terminal that does not answer keeps the width it had
  // (at first, one cell).
  // lookForAnswer takes the answer if it has come (it then calls
  // glyphColumnAnswered); the display calls it before it draws while an
  // answer is due.
  void measureGlyphWidth(CursorQuestion asked, std::function<void()> lookForAnswer = {});
  // The terminal's answer: the cursor's column after the probe. Taken once
  // for each question asked; another is ignored.
  void glyphColumnAnswered(int column);
  const FrameSettings& frameSettings() const { return settings_; }

  void present(const PcScreen& screen, DrawReason reason) override;
  void keyTypedAhead() override { mayHold_ = true; }
  static constexpr std::size_t heldFrameBytes = 8192;
  // The frames held go out now (before a wait of the program's own).
  void sendHeldFrames();
  static constexpr std::int64_t heldFrameMs = FramePacer::outputIntervalMs;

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
  // Just before a frame, when a measure is due: the question's bytes, to go
  // out in front of the frame, which is then a whole one.
  std::string glyphProbeIfDue();
  // Writes the frames held and then `bytes` (the caller has seen that the
  // program may draw), in one write() where they fit the room of the frames
  // held.
  void write(std::string_view bytes);
  void writeHeld();
  void writeWhole(std::string_view bytes);
  void dropHeldFrames() { heldSize_ = 0; }
  void hold(std::string_view bytes);

  int outputFd_;
  SignalNotes& notes_;
  std::function<void()> onTerminalGone_;
  std::function<bool()> takeTerminal_;
  FrameSettings settings_;
  CursorQuestion asked_;
  std::function<void()> lookForAnswer_;
  bool measureDue_ = false;
  bool answerDue_ = false;
  bool lookingForAnswer_ = false;
  TerminalFrame frame_;
  FramePacer pacer_;
  const PcScreen* lastScreen_ = nullptr;
  bool tooSmall_ = false;
  bool mayHold_ = false;
  char* heldRoom_ = nullptr;  // none: every frame goes out at once
  std::size_t heldSize_ = 0;
  std::int64_t heldSinceMs_ = 0;
};

}  // namespace quotaman
