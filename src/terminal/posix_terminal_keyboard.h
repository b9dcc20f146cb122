// The keyboard of the real terminal, or of whatever stdin is: the bytes are
// decoded by KeyDecoder (key_decoder.h) and kept in the order typed.
// Adapter of Keyboard: read(2) on the input descriptor, waited for through
// DescriptorWait (posix_descriptor_wait.h), which polls it.
//
// Ctrl-Break is Ctrl-C. On the controlling terminal the terminal turns it
// into SIGINT, whose handler notes it at once (SignalNotes), whatever the
// program is doing, and wakes a wait under way. On a terminal that is not
// the controlling one, or where the program was started with SIGINT
// ignored (SignalKeys::ReadAsBytes), its byte arrives as input:
// every look for a pending Ctrl-Break then takes what input is ready, so it
// is noted at the next item printed all the same; Ctrl-Z and Ctrl-\ read
// there suspend and quit through their hooks. When stdin is no terminal (a
// file or pipe of keys), those bytes are keys like any other, and the end of
// the input is KeyKind::InputEnd at the first wait that finds no key left
// (and every one after), so a script that runs out cannot leave the program
// hanging. A terminal that goes away ends the program at once. A terminal
// left in its own mode (a plain-text run) that reads its end-of-file key,
// Ctrl-D, is not gone: that is the end of the input from a terminal,
// Ctrl-Break. An input that cannot be read at all throws KeyInputFailure.
//
// In the background a wait for a key reads nothing from the terminal (that
// would stop the program), raw or not: it waits for the foreground, woken by
// the SIGCONT that comes with it and looking again every backgroundCheckMs.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "console/devices.h"
#include "posix/posix_descriptor_wait.h"
#include "terminal/key_decoder.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/posix_terminal_mode.h"

namespace quotaman {

// A read of the keys that failed for good: not a hang-up of the terminal,
// not the end of the input, but an input that cannot be read at all (a
// terminal opened for writing only). Thrown out of the wait or look that
// met it; errorNumber is the read's errno.
struct KeyInputFailure {
  int errorNumber = 0;
};

class TerminalKeyboard : public Keyboard, public BreakWatch {
 public:
  static constexpr int backgroundCheckMs = 250;

  struct Hooks {
    // A signal note arrived during a wait (resize, resume): redraw.
    std::function<void()> onWake = {};
    // The terminal is gone; not expected to return (TerminalMode::abandon).
    std::function<void()> onTerminalGone = {};
    // Whether the program may read its terminal now: false in the
    // background (TerminalMode::takeTerminal). None: always.
    std::function<bool()> takeTerminal = {};
    // Ctrl-\ and Ctrl-Z read as bytes from a terminal: quit (not expected
    // to return) and suspend. None: ignored.
    std::function<void()> onQuit = {};
    std::function<void()> onSuspend = {};
  };

  TerminalKeyboard(int inputFd, SignalNotes& notes, Hooks hooks,
                   SignalKeys signalKeys = SignalKeys::FromTerminal);

  // Sets the hook run when a signal note arrives during a wait.
  void setOnWake(std::function<void()> onWake) { hooks_.onWake = std::move(onWake); }

  Key waitKey() override;
  bool breakPending() override;
  void discardTypeAhead() override;
  // A key already read, a Ctrl-Break noted or the end of the keys: no wait.
  bool keyReady() override { return decoder_.hasKey() || notes_.breakNoted() || inputEnded_; }

  // The break watch for a wait elsewhere (the printer's) that must end at
  // Ctrl-Break: the descriptors that become readable when Ctrl-Break may
  // have been pressed (the self-pipe, and the input where Ctrl-C arrives as
  // a byte).
  std::vector<int> breakWatchFds() const override;
  // Never blocks: takes the signal notes and the input that is ready
  // (keeping keys as type-ahead) and returns whether Ctrl-Break is noted.
  bool pollBreak() override;

  // The caller has just asked the terminal about its cursor (ESC [ 6 n):
  // its answer is due within timeoutMs. It is read with the keys, whenever
  // the program next reads them, and handed to the cursor-report hook; the
  // bytes of an answer that comes in pieces wait for one another until
  // then (KeyDecoder::expectCursorReport), so that none of them is ever a
  // key. An answer that was not due (a late one, one nobody asked for) is
  // dropped among the keys.
  void expectCursorReport(int timeoutMs);
  void setOnCursorReport(std::function<void(CursorReport)> onReport) {
    onCursorReport_ = std::move(onReport);
  }
  // Waits for the answer that is due, until its time is up: none when it
  // did not come, at Ctrl-Break, in the background or once the input has
  // ended; at once when none is due. Keys typed meanwhile are kept, in
  // order, for waitKey. A signal note is left for the next key wait to act
  // on. The end of the program calls it, so that an answer on its way is
  // not left for whatever reads the terminal next.
  std::optional<CursorReport> settleCursorReport();
  // Takes the input that has come, without waiting, while an answer is due:
  // the display looks before it draws, so that an answer read at once
  // brings the right glyphs at once, without a key wait.
  void lookForCursorReport();
  // expectCursorReport and settleCursorReport at once.
  std::optional<CursorReport> awaitCursorReport(int timeoutMs);

 private:
  // Waits once for input, a signal note or the escape time-out, and takes
  // what came.
  void pollOnce();
  // Waits in the background for a note (SIGCONT) or the next look.
  void waitForForeground();
  // A signal note woke the wait: the display redraws.
  void takeWake();
  void elapseSince(std::int64_t startMs);
  // Reads what the input has ready without waiting.
  void takeReadyInput();
  // Whether input is there to be read now, without reading it.
  bool inputWaiting();
  void readInput();
  void take(std::string_view bytes);
  // After bytes were decoded: the answer that was due, if it came.
  void noteCursorReport();
  // The time for the answer is up, and no bytes of it are waiting.
  void expireCursorReport();
  void inputGone();
  bool mayReadInput();
  // The program's process group is the terminal's foreground one, or the
  // terminal has none for it (it is not the controlling terminal).
  bool inForeground() const;
  // The input is a terminal that is still there, in its own line mode
  // (a plain-text run leaves it so), where Ctrl-D reads as an end of file.
  bool readsLines() const;

  int inputFd_;
  bool inputIsTerminal_;
  // Ctrl-C arrives as a byte from the input, not as SIGINT.
  bool breakArrivesAsInput_;
  bool inputEnded_ = false;
  SignalNotes& notes_;
  Hooks hooks_;
  KeyDecoder decoder_;
  std::function<void(CursorReport)> onCursorReport_;
  bool cursorReportDue_ = false;
  DescriptorWait::Clock::time_point cursorReportDeadline_{};
  std::optional<CursorReport> cursorReport_;  // the answer that came, until settled
};

}  // namespace quotaman
