#include "terminal/posix_terminal_keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include "posix/posix_descriptor_wait.h"
#include "posix/posix_steady_clock.h"

namespace quotaman {

TerminalKeyboard::TerminalKeyboard(int inputFd, SignalNotes& notes, Hooks hooks,
                                   SignalKeys signalKeys)
    : inputFd_(inputFd),
      inputIsTerminal_(isatty(inputFd) != 0),
      breakArrivesAsInput_(inputIsTerminal_ && signalKeys == SignalKeys::ReadAsBytes),
      notes_(notes),
      hooks_(std::move(hooks)) {}

Key TerminalKeyboard::waitKey() {
  for (;;) {
    if (notes_.breakNoted()) {
      return Key{KeyKind::Break, 0};
    }
    // Before the keys are taken: an answer whose time is up but which is
    // there already is read with the keys it came with.
    expireCursorReport();
    if (const auto key = decoder_.next()) {
      return *key;
    }
    if (inputEnded_) {
      decoder_.finish();
      if (const auto key = decoder_.next()) {
        return *key;
      }
      // A file or pipe of keys that ran out leaves the run unfinished; a
      // terminal gone has ended the program already (onTerminalGone).
      return Key{inputIsTerminal_ ? KeyKind::Break : KeyKind::InputEnd, 0};
    }
    if (mayReadInput()) {
      pollOnce();
    } else {
      waitForForeground();
    }
  }
}

bool TerminalKeyboard::breakPending() {
  // On the controlling terminal SIGINT has noted it already: no system call
  // for each item printed.
  if (breakArrivesAsInput_ && !notes_.breakNoted()) {
    takeReadyInput();
  }
  return notes_.breakNoted();
}

std::vector<int> TerminalKeyboard::breakWatchFds() const {
  std::vector<int> fds{notes_.wakeFd()};
  if (breakArrivesAsInput_ && !inputEnded_) {
    fds.push_back(inputFd_);
  }
  return fds;
}

bool TerminalKeyboard::pollBreak() {
  // The notes stay with SignalNotes (a redraw is taken by the display at its
  // next frame); only the wake bytes go, so that the self-pipe stops being
  // readable.
  notes_.drainWake();
  if (breakArrivesAsInput_ && !notes_.breakNoted()) {
    takeReadyInput();
  }
  return notes_.breakNoted();
}

void TerminalKeyboard::expectCursorReport(int timeoutMs) {
  static_cast<void>(decoder_.takeCursorReport());  // an answer to an earlier question
  cursorReport_.reset();
  cursorReportDue_ = true;
  cursorReportDeadline_ = DescriptorWait::Clock::now() + std::chrono::milliseconds(timeoutMs);
  decoder_.expectCursorReport(timeoutMs);
}

void TerminalKeyboard::noteCursorReport() {
  const std::optional<CursorReport> report = decoder_.takeCursorReport();
  if (!report || !cursorReportDue_) {
    return;
  }
  cursorReportDue_ = false;
  cursorReport_ = report;
  if (onCursorReport_) {
    onCursorReport_(*report);
  }
}

void TerminalKeyboard::expireCursorReport() {
  if (!cursorReportDue_ || DescriptorWait::Clock::now() < cursorReportDeadline_) {
    return;
  }
  // An answer that is there already counts, however long it waited to be
  // read; bytes of one that are still waiting for the rest keep it due.
  if (mayReadInput()) {
    takeReadyInput();
  }
  if (cursorReportDue_ && decoder_.msUntilTimeout() < 0) {
    cursorReportDue_ = false;
    decoder_.expectCursorReport(0);
  }
}

void TerminalKeyboard::lookForCursorReport() {
  if (!cursorReportDue_) {
    return;
  }
  // Asked before each frame while the answer is due: the look for input
  // comes first, and only input that is there asks whether it may be read.
  if (inputWaiting() && mayReadInput()) {
    readInput();
  }
  expireCursorReport();
}

std::optional<CursorReport> TerminalKeyboard::awaitCursorReport(int timeoutMs) {
  expectCursorReport(timeoutMs);
  return settleCursorReport();
}

std::optional<CursorReport> TerminalKeyboard::settleCursorReport() {
  // One wait for the whole time: a note that is no break (a resize) stays
  // for the next key wait to act on, and is left out of this one.
  DescriptorWait input(inputFd_, Readiness::Readable, &notes_);
  for (;;) {
    if (cursorReport_ || !cursorReportDue_) {
      return std::exchange(cursorReport_, std::nullopt);
    }
    if (notes_.breakNoted() || inputEnded_ || !mayReadInput()) {
      if (notes_.breakNoted() && !inputEnded_ && mayReadInput()) {
        takeReadyInput();  // what has come already, without a wait
      }
      return std::exchange(cursorReport_, std::nullopt);
    }
    const std::int64_t startMs = steadyNowMs();
    const WaitEnd end = input.until(cursorReportDeadline_);
    elapseSince(startMs);
    if (end == WaitEnd::Failed) {
      inputGone();
    }
    if (end != WaitEnd::Ready) {
      expireCursorReport();
      return std::nullopt;
    }
    readInput();
  }
}

bool TerminalKeyboard::mayReadInput() {
  // A file or a pipe may be read in the background; a terminal may not,
  // whether the program has it in raw mode or, in a plain-text run, leaves
  // it in its own: the read would only raise SIGTTIN, whose handler makes
  // it fail, and a key waiting for the foreground job would have the wait
  // try again at once, for ever.
  return !inputIsTerminal_ || (inForeground() && (!hooks_.takeTerminal || hooks_.takeTerminal()));
}

bool TerminalKeyboard::inForeground() const {
  // Fails (ENOTTY) when the terminal is not the controlling one: no
  // foreground to wait for there.
  const pid_t foreground = tcgetpgrp(inputFd_);
  return foreground < 0 || foreground == getpgrp();
}

void TerminalKeyboard::pollOnce() {
  const int timeoutMs = decoder_.msUntilTimeout();
  const auto deadline = timeoutMs < 0
                            ? DescriptorWait::noDeadline
                            : DescriptorWait::Clock::now() + std::chrono::milliseconds(timeoutMs);
  DescriptorWait input(inputFd_, Readiness::Readable, &notes_, OnNote::EndWait);
  const std::int64_t startMs = steadyNowMs();
  const WaitEnd end = input.until(deadline);
  elapseSince(startMs);
  switch (end) {
    case WaitEnd::Ready:
      readInput();
      break;
    case WaitEnd::Note:
    case WaitEnd::Break:
      takeWake();
      break;
    case WaitEnd::Failed:
      inputGone();
      break;
    case WaitEnd::Deadline:
      break;
  }
}

void TerminalKeyboard::waitForForeground() {
  DescriptorWait note(notes_.wakeFd(), Readiness::Readable, nullptr);
  const std::int64_t startMs = steadyNowMs();
  const WaitEnd end =
      note.until(DescriptorWait::Clock::now() + std::chrono::milliseconds(backgroundCheckMs));
  elapseSince(startMs);
  if (end == WaitEnd::Ready) {
    takeWake();  // the display draws nothing until the foreground
  }
}

void TerminalKeyboard::takeWake() {
  notes_.drainWake();
  if (hooks_.onWake) {
    hooks_.onWake();
  }
}

void TerminalKeyboard::elapseSince(std::int64_t startMs) {
  decoder_.elapse(static_cast<int>(std::min<std::int64_t>(steadyNowMs() - startMs, 1'000'000)));
}

void TerminalKeyboard::takeReadyInput() {
  if (inputWaiting()) {
    readInput();
  }
}

bool TerminalKeyboard::inputWaiting() {
  if (inputEnded_) {
    return false;
  }
  // A deadline passed already: one look, no wait.
  DescriptorWait input(inputFd_, Readiness::Readable, nullptr);
  return input.until(DescriptorWait::Clock::now()) == WaitEnd::Ready;
}

void TerminalKeyboard::readInput() {
  char bytes[256];
  const ssize_t got = ::read(inputFd_, bytes, sizeof bytes);
  if (got > 0) {
    take(std::string_view(bytes, static_cast<std::size_t>(got)));
    noteCursorReport();
    return;
  }
  const int readErrno = got < 0 ? errno : 0;
  if (got < 0 && (readErrno == EINTR || readErrno == EAGAIN || readErrno == EWOULDBLOCK)) {
    return;
  }
  // A read from the background that lost the race with a job change fails
  // (EIO where no shell could continue the job); the terminal is still there.
  if (got < 0 && readErrno == EIO && !mayReadInput()) {
    return;
  }
  if (got == 0 && inputIsTerminal_ && readsLines()) {
    // The end-of-file key (Ctrl-D) of a terminal left in its own mode: the
    // end of the input from a terminal, which is Ctrl-Break. The terminal
    // is still there (a hung-up one could not be asked), and will go on
    // giving keys.
    notes_.noteBreak();
    return;
  }
  // A terminal reads 0 or EIO only once it has hung up; a file or pipe
  // reads 0 at its end. Any other failure is one the input will not get
  // over (a terminal opened for writing only, a directory).
  if (got < 0 && !(inputIsTerminal_ && readErrno == EIO)) {
    throw KeyInputFailure{readErrno};
  }
  inputGone();
}

bool TerminalKeyboard::readsLines() const {
  termios settings{};
  return tcgetattr(inputFd_, &settings) == 0 && (settings.c_lflag & ICANON) != 0;
}

void TerminalKeyboard::take(std::string_view bytes) {
  if (!inputIsTerminal_) {
    decoder_.feed(bytes);
    return;
  }
  // From a terminal Ctrl-C, Ctrl-Z and Ctrl-\ are what the program makes
  // of them (they arrive here when the terminal's signals are off); the
  // keys between them go to the decoder in order.
  while (!bytes.empty()) {
    std::size_t keys = 0;
    while (keys < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[keys]);
      if (byte == ctrlCByte || byte == ctrlZByte || byte == ctrlBackslashByte) {
        break;
      }
      ++keys;
    }
    if (keys > 0) {
      decoder_.feed(bytes.substr(0, keys));
    }
    if (keys == bytes.size()) {
      return;
    }
    const auto control = static_cast<unsigned char>(bytes[keys]);
    bytes.remove_prefix(keys + 1);
    if (control == ctrlCByte) {
      notes_.noteBreak();
    } else if (control == ctrlBackslashByte && hooks_.onQuit) {
      hooks_.onQuit();
    } else if (control == ctrlZByte && hooks_.onSuspend) {
      hooks_.onSuspend();
    }
  }
}

void TerminalKeyboard::inputGone() {
  if (inputIsTerminal_) {
    hooks_.onTerminalGone();
  }
  inputEnded_ = true;
}

void TerminalKeyboard::discardTypeAhead() {
  decoder_.clear();
  // From the background the keys typed are the foreground job's.
  if (inputIsTerminal_ && inForeground()) {
    tcflush(inputFd_, TCIFLUSH);
  }
}

}  // namespace quotaman
