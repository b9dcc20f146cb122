// The PC screen written as plain text to an output that is no terminal:
// the lines PlainTextTranscript (plain_text_transcript.h) gives, as they
// leave the screen. No escape sequence is ever written. Adapter of Display:
// write(2) and poll(2) on the output descriptor.
//
// A reader that takes the text slowly (a pager, a full pipe) holds the run
// up, as it would any program that writes to it; Ctrl-Break ends such a
// wait, and what it would have written then is dropped.
#pragma once

#include <functional>
#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"
#include "terminal/plain_text_transcript.h"
#include "terminal/posix_signal_notes.h"

namespace quotaman {

class PlainTextDisplay : public Display {
 public:
  // onOutputGone runs when the output no longer takes text; it is not
  // expected to return.
  PlainTextDisplay(int outputFd, SignalNotes& notes, std::function<void()> onOutputGone);

  void present(const PcScreen& screen, DrawReason reason) override;

  // What the last screen still shows (end of run).
  void finish(const PcScreen& screen);

 private:
  void write(std::string_view text);
  // Until the output takes more text (true) or, once Ctrl-Break is noted,
  // while it takes none (false).
  bool waitUntilWritable();

  int outputFd_;
  SignalNotes& notes_;
  std::function<void()> onOutputGone_;
  PlainTextTranscript transcript_;
};

}  // namespace quotaman
