#include "terminal/posix_terminal_mode.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <string_view>

#include "terminal/terminal_frame.h"

namespace quotaman {

namespace {

// ---- What the handlers share ------------------------------------------------

// Everything a signal handler needs, set up before the handlers go in.
struct HandlerState {
  int terminalFd = -1;  // the terminal put in raw mode; -1 when there is none
  int outputFd = -1;
  // What the output gets on the way out: the bytes for its kind of terminal.
  std::string_view restoreBytes = emergencyRestoreBytes;
  termios original{};
  termios raw{};
  SignalNotes* notes = nullptr;
};

HandlerState state;
// From the start to restore(): the terminal is to be in raw mode whenever
// the program is in the foreground.
std::atomic<bool> rawWanted{false};
// The terminal has the raw settings now, and they are the program's to put
// back.
std::atomic<bool> rawApplied{false};
std::atomic<bool> installed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

// The handlers' own stack, for a crash that is a stack overflow: the
// overflowed stack has no room left to run a handler on. Generous beside
// what the handlers use (a few calls deep), and static, so that no
// allocation can fail.
alignas(16) char handlerStack[64 * 1024];
stack_t previousStack{};

// Async-signal-safe.
bool processGroupOwnsTerminal() noexcept {
  if (state.terminalFd < 0) {
    return true;
  }
  // Fails (ENOTTY) when the terminal is not the controlling one: no
  // foreground to wait for there.
  const pid_t foreground = tcgetpgrp(state.terminalFd);
  return foreground < 0 || foreground == getpgrp();
}

// Async-signal-safe: tcgetpgrp(), write() and tcsetattr() only. In the
// background it touches nothing: the terminal belongs to another job then.
void emergencyRestore() noexcept {
  const int savedErrno = errno;
  if (processGroupOwnsTerminal()) {
    if (state.outputFd >= 0) {
      [[maybe_unused]] const ssize_t written =
          ::write(state.outputFd, state.restoreBytes.data(), state.restoreBytes.size());
    }
    if (rawApplied.exchange(false)) {
      tcsetattr(state.terminalFd, TCSANOW, &state.original);
    }
  }
  errno = savedErrno;
}

// ---- The handlers -----------------------------------------------------------

void onBreak(int) {
  state.notes->noteBreak();
}

void onResize(int) {
  state.notes->noteRedraw();
}

void onContinue(int) {
  const int savedErrno = errno;
  if (rawWanted.load() && processGroupOwnsTerminal()) {
    rawApplied.store(true);
    tcsetattr(state.terminalFd, TCSANOW, &state.raw);
  }
  errno = savedErrno;
  // Whatever ran meanwhile may have drawn over the screen.
  state.notes->noteResume();
}

// A stop under way, from the first SIGTSTP to the process going on again.
std::atomic<bool> stopping{false};

// However many SIGTSTP come in a burst, the process stops once, and one
// SIGCONT (fg) has it go on: SIGTSTP stays blocked while this handler runs,
// so every one that comes meanwhile waits as the one pending signal; those
// that come while the process is stopped are dropped by the SIGCONT that
// continues it; and one taken by another thread while this stop is under
// way is part of it.
void onStop(int) {
  if (stopping.exchange(true)) {
    return;
  }
  const int savedErrno = errno;
  emergencyRestore();
  // Stop the way the terminal asked: the default action, taken once the
  // signal raised here (joined with any pending) is let through.
  struct sigaction stopAction {};
  stopAction.sa_handler = SIG_DFL;
  sigemptyset(&stopAction.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stopAction, &ours);
  raise(SIGTSTP);
  sigset_t stopSignal;
  sigemptyset(&stopSignal);
  sigaddset(&stopSignal, SIGTSTP);
  sigset_t handlerMask;
  pthread_sigmask(SIG_UNBLOCK, &stopSignal, &handlerMask);
  // Continued, or never stopped: the system drops the stop when no job
  // control shell could ever continue the process.
  pthread_sigmask(SIG_SETMASK, &handlerMask, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  stopping.store(false);
  errno = savedErrno;
  // Either way the program goes on, in raw mode once in the foreground, on
  // a screen drawn again.
  onContinue(SIGCONT);
}

// SIGTTIN, SIGTTOU: the terminal call that raised it fails with EINTR.
void onBackgroundAccess(int) {}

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

// ---- Which signal gets which --------------------------------------------------

enum class Response { Break, Resize, Continue, Stop, BackgroundAccess, End, Crash, Ignore };

// When a signal is taken from the action it had at the start.
enum class Taking {
  // Unless the program was started with it ignored (nohup ignores SIGHUP, a
  // shell without job control SIGINT and SIGQUIT for a job run with &):
  // whoever started the program asked for it to go on through that signal.
  UnlessIgnored,
  // Only in place of the default action: ignored, or handled by a library,
  // it is left alone.
  OnlyInPlaceOfDefault,
  // Whatever it was. A fault (a bad address, a division by zero) or abort()
  // ends the process even where the signal is ignored, and the terminal is
  // to be put back first. The terminal's notes (a resize, a continue, a
  // call on the terminal from the background) end and stop nothing, so
  // taking them goes against no one's wish; ignored, the screen would not
  // be drawn again, and a call from the background (SIGTTOU ignored) would
  // act on the terminal of the foreground job instead of failing.
  Always,
};

struct HandledSignal {
  int number;
  Response response;
  Taking taking;
};

constexpr HandledSignal fixedSignals[] = {
    {SIGINT, Response::Break, Taking::UnlessIgnored},
    {SIGWINCH, Response::Resize, Taking::Always},
    {SIGCONT, Response::Continue, Taking::Always},
    {SIGTSTP, Response::Stop, Taking::UnlessIgnored},
    {SIGTTIN, Response::BackgroundAccess, Taking::Always},
    {SIGTTOU, Response::BackgroundAccess, Taking::Always},
    {SIGTERM, Response::End, Taking::UnlessIgnored},
    {SIGHUP, Response::End, Taking::UnlessIgnored},
    // Every other signal whose default action ends the process.
    {SIGUSR1, Response::End, Taking::OnlyInPlaceOfDefault},
    {SIGUSR2, Response::End, Taking::OnlyInPlaceOfDefault},
    {SIGALRM, Response::End, Taking::OnlyInPlaceOfDefault},
    {SIGVTALRM, Response::End, Taking::OnlyInPlaceOfDefault},
    {SIGPROF, Response::End, Taking::OnlyInPlaceOfDefault},
    {SIGIO, Response::End, Taking::OnlyInPlaceOfDefault},  // also SIGPOLL
#ifdef SIGPWR
    {SIGPWR, Response::End, Taking::OnlyInPlaceOfDefault},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Response::End, Taking::OnlyInPlaceOfDefault},
#endif
    {SIGSEGV, Response::Crash, Taking::Always},
    {SIGBUS, Response::Crash, Taking::Always},
    {SIGFPE, Response::Crash, Taking::Always},
    {SIGABRT, Response::Crash, Taking::Always},
    {SIGQUIT, Response::Crash, Taking::UnlessIgnored},
    {SIGILL, Response::Crash, Taking::OnlyInPlaceOfDefault},
    {SIGTRAP, Response::Crash, Taking::OnlyInPlaceOfDefault},
    // A CPU time limit (ulimit -t) reached.
    {SIGXCPU, Response::Crash, Taking::OnlyInPlaceOfDefault},
    {SIGSYS, Response::Crash, Taking::OnlyInPlaceOfDefault},
    {SIGPIPE, Response::Ignore, Taking::UnlessIgnored},
};

// Calls visit(HandledSignal) for each fixed signal, then for each real-time
// signal, whose range the C library sets at run time (it keeps the lowest
// few for itself).
template <typename Visit>
void forEachHandledSignal(Visit visit) {
  for (const HandledSignal& handled : fixedSignals) {
    visit(handled);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    visit(HandledSignal{number, Response::End, Taking::OnlyInPlaceOfDefault});
  }
}

struct sigaction previousActions[NSIG];
bool replaced[NSIG];

struct sigaction actionFor(const HandledSignal& handled) {
  struct sigaction action {};
  // Blocked while a handler that ends the program runs: nothing (a SIGCONT
  // that comes with a SIGTERM, say) may touch the terminal in between.
  sigfillset(&action.sa_mask);
  switch (handled.response) {
    case Response::Break:
      action.sa_handler = onBreak;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      break;
    case Response::Resize:
      action.sa_handler = onResize;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      break;
    case Response::Continue:
      action.sa_handler = onContinue;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      break;
    case Response::Stop:
      // SIGTSTP itself blocked while the handler runs (no SA_NODEFER).
      action.sa_handler = onStop;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      sigaddset(&action.sa_mask, SIGTSTP);
      break;
    case Response::BackgroundAccess:
      // No SA_RESTART: the interrupted call returns EINTR, and is not tried
      // again (which would raise the signal again, for ever).
      action.sa_handler = onBackgroundAccess;
      action.sa_flags = 0;
      sigemptyset(&action.sa_mask);
      break;
    case Response::End:
      action.sa_handler = onEnd;
      action.sa_flags = SA_ONSTACK;
      break;
    case Response::Crash:
      // Taken once, and then the default action: the crash itself ends the
      // process.
      action.sa_handler = onCrash;
      action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
      sigdelset(&action.sa_mask, handled.number);
      break;
    case Response::Ignore:
      action.sa_handler = SIG_IGN;
      sigemptyset(&action.sa_mask);
      break;
  }
  return action;
}

void installHandlers() {
  stack_t ownStack{};
  ownStack.ss_sp = handlerStack;
  ownStack.ss_size = sizeof handlerStack;
  sigaltstack(&ownStack, &previousStack);
  forEachHandledSignal([](const HandledSignal& handled) {
    struct sigaction previous {};
    if (sigaction(handled.number, nullptr, &previous) != 0) {
      return;
    }
    const bool plain = (previous.sa_flags & SA_SIGINFO) == 0;
    const bool isDefault = plain && previous.sa_handler == SIG_DFL;
    const bool isIgnored = plain && previous.sa_handler == SIG_IGN;
    if ((handled.taking == Taking::OnlyInPlaceOfDefault && !isDefault) ||
        (handled.taking == Taking::UnlessIgnored && isIgnored)) {
      return;
    }
    const struct sigaction action = actionFor(handled);
    replaced[handled.number] = sigaction(handled.number, &action, nullptr) == 0;
    previousActions[handled.number] = previous;
  });
}

void removeHandlers() {
  forEachHandledSignal([](const HandledSignal& handled) {
    if (replaced[handled.number]) {
      sigaction(handled.number, &previousActions[handled.number], nullptr);
      replaced[handled.number] = false;
    }
  });
  sigaltstack(&previousStack, nullptr);
}

void applyRawMode() noexcept {
  if (rawApplied.exchange(true)) {
    return;
  }
  const int savedErrno = errno;
  // TCSANOW: keys typed before are kept as type-ahead, and what was written
  // before stays as it was sent (the terminal translates output as it is
  // written, not as it goes out).
  if (tcsetattr(state.terminalFd, TCSANOW, &state.raw) != 0) {
    rawApplied.store(false);  // pushed into the background meanwhile: again later
  }
  errno = savedErrno;
}

// The controlling terminal is the one whose signal keys reach this process.
bool isControllingTerminal(int fd) {
  const pid_t terminalSession = tcgetsid(fd);
  return terminalSession >= 0 && terminalSession == getsid(0);
}

bool isIgnored(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

}  // namespace

// ---- Raw mode -------------------------------------------------------------------

termios rawModeOf(const termios& original, SignalKeys signalKeys) {
  termios raw = original;
  // Enter arrives as CR, and no byte is swallowed by flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK);
  // Frames are sent exactly as built.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo, no lines, no Ctrl-V. With no lines the erase, kill and
  // end-of-file characters mean nothing; without IXON neither do start and
  // stop; so the signal keys are the only special characters left.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  if (signalKeys == SignalKeys::FromTerminal) {
    // The three keys, and no other byte, raise the signals. NOFLSH keeps
    // Ctrl-C from throwing away a frame still on its way to the screen.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = ctrlCByte;
    raw.c_cc[VSUSP] = ctrlZByte;
    raw.c_cc[VQUIT] = ctrlBackslashByte;
  } else {
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalMode::TerminalMode(int inputFd, int outputFd, SignalNotes& notes, TerminalKind terminal) {
  assert(!installed.load() && "only one TerminalMode at a time");
  state.notes = &notes;
  state.outputFd = outputFd;
  state.restoreBytes = emergencyRestoreFor(terminal);
  state.terminalFd = -1;
  // Keys from a file still leave a terminal on the output, whose echo of
  // stray keys would scribble over the screen.
  const int terminalFd = isatty(inputFd) ? inputFd : isatty(outputFd) ? outputFd : -1;
  // tcgetattr() is allowed in the background: the settings found at the
  // start are the ones put back, even when raw mode comes later.
  if (terminalFd >= 0 && tcgetattr(terminalFd, &state.original) == 0) {
    state.terminalFd = terminalFd;
    // Started with SIGINT ignored, the program keeps it so (installHandlers),
    // and Ctrl-C would raise a signal nobody takes: the three keys are then
    // read as bytes, as on a terminal that is not the controlling one.
    signalKeys_ = isControllingTerminal(terminalFd) && !isIgnored(SIGINT) ? SignalKeys::FromTerminal
                                                                          : SignalKeys::ReadAsBytes;
    state.raw = rawModeOf(state.original, signalKeys_);
  }
  // The handlers first: from here on every way out puts back what raw mode
  // changes, and a call on the terminal from the background cannot stop
  // the program.
  installHandlers();
  installed.store(true);
  if (state.terminalFd >= 0) {
    rawWanted.store(true);
    if (processGroupOwnsTerminal()) {
      applyRawMode();
    }
  }
}

TerminalMode::~TerminalMode() {
  restore();
}

bool TerminalMode::takeTerminal() noexcept {
  if (!processGroupOwnsTerminal()) {
    return false;
  }
  if (rawWanted.load() && !rawApplied.load()) {
    applyRawMode();
    // After a time in the background the screen shows whatever ran then.
    state.notes->noteRedraw();
  }
  return true;
}

void TerminalMode::restore() {
  if (!installed.load()) {
    return;
  }
  // The terminal first: a signal arriving in between then finds it put back.
  rawWanted.store(false);
  if (rawApplied.exchange(false) && processGroupOwnsTerminal()) {
    tcsetattr(state.terminalFd, TCSADRAIN, &state.original);
  }
  removeHandlers();
  state.terminalFd = -1;
  installed.store(false);
}

void TerminalMode::abandon() {
  emergencyRestore();
  _exit(128 + SIGHUP);
}

}  // namespace quotaman
