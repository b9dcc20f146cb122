// The PC screen written as plain text to an output that is no terminal:
// the lines PlainTextTranscript (plain_text_transcript.h) gives, as they
// leave the screen. No escape sequence is ever written. Adapter of Display:
// write(2) on the output descriptor, which is polled before each part of
// the text through DescriptorWait (posix_descriptor_wait.h).
//
// A reader that takes the text slowly (a pager, a full pipe) holds the run
// up, as it would any program that writes to it; Ctrl-Break ends such a
// wait, and what it would have written then is dropped. An output that
// fails (a full disk, a reader gone, a closed descriptor) ends the run: no
// more text is written, and the failure is kept for the program to say
// once the terminal is put back.
#pragma once

#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"
#include "terminal/plain_text_transcript.h"
#include "terminal/posix_signal_notes.h"

namespace quotaman {

// Thrown by PlainTextDisplay::present when the output fails: the run ends
// there, unwinding past the program's own error trap.
struct TextOutputFailure {
  int errorNumber = 0;  // errno of the failed write
};

class PlainTextDisplay : public Display {
 public:
  PlainTextDisplay(int outputFd, SignalNotes& notes, TranscriptRows rows = TranscriptRows::Every,
                   TextCharset charset = TextCharset::Utf8);

  // Throws TextOutputFailure when the output fails.
  void present(const PcScreen& screen, DrawReason reason) override;

  // What the last screen still shows (end of run). Does not throw; a
  // failure is kept in failureErrno().
  void finish(const PcScreen& screen) noexcept;

  // errno of the write that failed, 0 while the output takes everything.
  int failureErrno() const { return failureErrno_; }

 private:
  // False once the output has failed.
  bool write(std::string_view text);
  // Until the output takes more text (true) or, once Ctrl-Break is noted,
  // while it takes none (false).
  bool waitUntilWritable();

  int outputFd_;
  SignalNotes& notes_;
  PlainTextTranscript transcript_;
  int failureErrno_ = 0;
};

}  // namespace quotaman
