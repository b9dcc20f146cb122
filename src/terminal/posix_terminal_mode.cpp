#include "terminal/posix_terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "terminal/terminal_frame.h"

namespace quotaman {

namespace {

// Everything a signal handler needs, set up before the handlers go in.
struct HandlerState {
  int terminalFd = -1;  // the terminal put in raw mode; -1 when input is no terminal
  int outputFd = -1;
  termios original{};
  termios raw{};
  SignalNotes* notes = nullptr;
};

HandlerState state;
std::atomic<bool> rawActive{false};
std::atomic<bool> installed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

struct HandledSignal {
  int number;
  void (*handler)(int);
  int flags;
};

struct sigaction previousActions[32];

// Async-signal-safe: write() and tcsetattr() only.
void emergencyRestore() noexcept {
  const int savedErrno = errno;
  if (state.outputFd >= 0) {
    [[maybe_unused]] const ssize_t written =
        ::write(state.outputFd, emergencyRestoreBytes.data(), emergencyRestoreBytes.size());
  }
  if (rawActive.load()) {
    tcsetattr(state.terminalFd, TCSANOW, &state.original);
  }
  errno = savedErrno;
}

void onBreak(int) {
  state.notes->noteBreak();
}

void onResize(int) {
  state.notes->noteRedraw();
}

void onContinue(int) {
  if (rawActive.load()) {
    const int savedErrno = errno;
    tcsetattr(state.terminalFd, TCSANOW, &state.raw);
    errno = savedErrno;
  }
  // Whatever ran meanwhile may have drawn over the screen.
  state.notes->noteRedraw();
}

void onStop(int) {
  emergencyRestore();
  // Stop the way the terminal asked, then take the signal again on return.
  // The handler runs with SIGTSTP unblocked (SA_NODEFER), so raising it under
  // the default action stops the process right here.
  struct sigaction stopAction {};
  stopAction.sa_handler = SIG_DFL;
  sigemptyset(&stopAction.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stopAction, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // Continued, or never stopped: the system drops the stop when no job
  // control shell could ever continue the process. Either way the program
  // goes on, in raw mode and on a screen drawn again.
  onContinue(SIGCONT);
}

void onEnd(int signalNumber) {
  emergencyRestore();
  _exit(128 + signalNumber);
}

void onCrash(int signalNumber) {
  emergencyRestore();
  // SA_RESETHAND has put the default action back and SA_NODEFER lets the
  // signal through at once, so this ends the process with its core dump.
  raise(signalNumber);
}

// Taken once, and then the default action: the crash itself ends the process.
constexpr int crashFlags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
constexpr int stopFlags = static_cast<int>(SA_RESTART | SA_NODEFER);

constexpr HandledSignal handledSignals[] = {
    {SIGINT, onBreak, SA_RESTART},
    {SIGWINCH, onResize, SA_RESTART},
    {SIGCONT, onContinue, SA_RESTART},
    {SIGTSTP, onStop, stopFlags},
    {SIGTERM, onEnd, 0},
    {SIGHUP, onEnd, 0},
    {SIGSEGV, onCrash, crashFlags},
    {SIGBUS, onCrash, crashFlags},
    {SIGFPE, onCrash, crashFlags},
    {SIGABRT, onCrash, crashFlags},
    {SIGQUIT, onCrash, crashFlags},
    {SIGPIPE, nullptr, 0},  // ignored
    // Ignored too: a printer file that may grow no further (ulimit -f)
    // then fails its write with EFBIG, out of paper, instead of the signal
    // ending the program with the terminal still raw.
    {SIGXFSZ, nullptr, 0},
};
static_assert(std::size(handledSignals) <= std::size(previousActions));

termios rawModeOf(const termios& original) {
  termios raw = original;
  // Enter arrives as CR, and no byte is swallowed by flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK);
  // Frames are sent exactly as built.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo, no lines, no Ctrl-V; the signal keys stay. NOFLSH keeps Ctrl-C
  // from throwing away a frame still on its way to the screen.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

TerminalMode::TerminalMode(int inputFd, int outputFd, SignalNotes& notes) {
  assert(!installed.load() && "only one TerminalMode at a time");
  state.notes = &notes;
  state.outputFd = outputFd;
  state.terminalFd = -1;
  // Keys from a file still leave a terminal on the output, whose echo of
  // stray keys would scribble over the screen.
  const int terminalFd = isatty(inputFd) ? inputFd : isatty(outputFd) ? outputFd : -1;
  if (terminalFd >= 0 && tcgetattr(terminalFd, &state.original) == 0) {
    state.terminalFd = terminalFd;
    state.raw = rawModeOf(state.original);
    // TCSADRAIN, not TCSAFLUSH: keys typed before the start are type-ahead.
    if (tcsetattr(terminalFd, TCSADRAIN, &state.raw) == 0) {
      rawActive.store(true);
    }
  }
  std::size_t index = 0;
  for (const HandledSignal& handled : handledSignals) {
    struct sigaction action {};
    action.sa_handler = handled.handler != nullptr ? handled.handler : SIG_IGN;
    action.sa_flags = handled.flags;
    sigemptyset(&action.sa_mask);
    sigaction(handled.number, &action, &previousActions[index++]);
  }
  installed.store(true);
}

TerminalMode::~TerminalMode() {
  restore();
}

void TerminalMode::restore() {
  if (!installed.load()) {
    return;
  }
  // The terminal first: a signal arriving in between then finds it put back.
  if (rawActive.exchange(false)) {
    tcsetattr(state.terminalFd, TCSADRAIN, &state.original);
  }
  std::size_t index = 0;
  for (const HandledSignal& handled : handledSignals) {
    sigaction(handled.number, &previousActions[index++], nullptr);
  }
  installed.store(false);
}

void TerminalMode::abandon() {
  emergencyRestore();
  _exit(128 + SIGHUP);
}

}  // namespace quotaman
