#include "terminal/posix_terminal_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/child_process.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/posix_terminal_keyboard.h"
#include "terminal/pseudo_terminal.h"

namespace quotaman {
namespace {

using testing::ChildProcess;
using testing::describeSettings;
using testing::describeWaitStatus;
using testing::PseudoTerminal;
using testing::shellStatus;

// ---- Helpers -------------------------------------------------------------------

// The signal the terminal raises for a byte typed, as the line discipline
// reads the settings: none without ISIG, none for a disabled character.
int signalRaisedBy(const termios& settings, unsigned char byte) {
  if ((settings.c_lflag & ISIG) == 0 || byte == _POSIX_VDISABLE) {
    return 0;
  }
  if (settings.c_cc[VINTR] == byte) return SIGINT;
  if (settings.c_cc[VQUIT] == byte) return SIGQUIT;
  if (settings.c_cc[VSUSP] == byte) return SIGTSTP;
  return 0;
}

std::map<int, int> signalKeysOf(const termios& settings) {
  std::map<int, int> keys;
  for (int byte = 0; byte < 256; ++byte) {
    if (const int signal = signalRaisedBy(settings, static_cast<unsigned char>(byte))) {
      keys[byte] = signal;
    }
  }
  return keys;
}

bool sameSettings(const termios& a, const termios& b) {
  return describeSettings(a) == describeSettings(b);
}

// A one-way pipe for a child's reports; each report is one byte.
struct ReportPipe {
  ReportPipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~ReportPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  void send(char report) const { [[maybe_unused]] const ssize_t n = write(fds[1], &report, 1); }
  template <typename T>
  void sendValue(const T& value) const {
    [[maybe_unused]] const ssize_t n = write(fds[1], &value, sizeof value);
  }
  // The next report, or 0 when none came within timeoutMs.
  char receive(int timeoutMs = 5'000) const {
    pollfd ready{fds[0], POLLIN, 0};
    char report = 0;
    if (poll(&ready, 1, timeoutMs) <= 0 || read(fds[0], &report, 1) != 1) return 0;
    return report;
  }
  template <typename T>
  bool receiveValue(T& value, int timeoutMs = 5'000) const {
    pollfd ready{fds[0], POLLIN, 0};
    return poll(&ready, 1, timeoutMs) > 0 && read(fds[0], &value, sizeof value) == sizeof value;
  }
  int fds[2] = {-1, -1};
};

// In a child: no core file for the crashes the tests cause.
void noCoreDump() {
  prctl(PR_SET_DUMPABLE, 0);
}

// A child with the terminal mode on the pseudo-terminal (which is not its
// controlling terminal), waiting for signals; `prepare` runs first, and
// the child reports 'r' once the mode is in place. After each signal note
// (a resize, Ctrl-Break) it reports whether Ctrl-Break is noted: 'B', or
// 'w' while it is not.
ChildProcess childInTerminalMode(const PseudoTerminal& terminal, const ReportPipe& reports,
                                 const std::function<void()>& prepare,
                                 TerminalKind kind = TerminalKind::Unicode) {
  return ChildProcess([&] {
    prepare();
    SignalNotes notes;
    TerminalMode mode(terminal.slaveFd(), terminal.slaveFd(), notes, kind);
    reports.send('r');
    for (;;) {
      // The notes' pipe, not pause(): a signal that comes before the wait
      // begins still wakes it.
      pollfd wake{notes.wakeFd(), POLLIN, 0};
      poll(&wake, 1, -1);
      notes.drainWake();
      reports.send(notes.breakNoted() ? 'B' : 'w');
    }
    return 0;
  });
}

// A job in the background of the pseudo-terminal's session: the child is
// the session leader in the foreground, the job its child in a process
// group of its own, with the terminal mode on the session's terminal. The
// job reports its pid, then runs `job`, which does not return. The leader
// runs `leader` (given the terminal and the job) and ends with the job's
// status.
ChildProcess backgroundJob(const PseudoTerminal& terminal, const ReportPipe& reports,
                           const std::function<void(SignalNotes&)>& job,
                           const std::function<void(int, pid_t)>& leader = {}) {
  return ChildProcess([&] {
    if (setsid() < 0) return 90;
    const int tty = open(terminal.slavePath().c_str(), O_RDWR);
    if (tty < 0) return 91;
    const pid_t jobPid = fork();
    if (jobPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the leader, should the test give up
      setpgid(0, 0);
      // Sent by the leader, the pid could come after the job's first
      // report on the same pipe.
      reports.sendValue(getpid());
      SignalNotes notes;
      TerminalMode mode(tty, tty, notes);
      job(notes);
      return 0;
    }
    setpgid(jobPid, jobPid);
    if (leader) leader(tty, jobPid);
    int status = 0;
    waitpid(jobPid, &status, 0);
    return shellStatus(status);
  });
}

// ---- Raw mode --------------------------------------------------------------------

TEST(RawMode, OnlyCtrlCCtrlZAndCtrlBackslashRaiseSignalsWhateverTheTerminalHad) {
  PseudoTerminal terminal;
  const termios shells = terminal.settings();
  struct Case {
    const char* name;
    void (*change)(termios&);
  };
  const std::vector<Case> cases = {
      {"as a shell leaves it", [](termios&) {}},
      {"intr ^? (the Backspace key)", [](termios& t) { t.c_cc[VINTR] = 0x7F; }},
      {"intr ^H", [](termios& t) { t.c_cc[VINTR] = 0x08; }},
      {"intr undef", [](termios& t) { t.c_cc[VINTR] = _POSIX_VDISABLE; }},
      {"susp and quit undef", [](termios& t) { t.c_cc[VSUSP] = t.c_cc[VQUIT] = _POSIX_VDISABLE; }},
      {"intr and susp swapped",
       [](termios& t) {
         t.c_cc[VINTR] = 0x1A;
         t.c_cc[VSUSP] = 0x03;
       }},
      {"quit on a letter", [](termios& t) { t.c_cc[VQUIT] = 'q'; }},
      {"signals off (stty -isig)", [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ISIG); }},
  };
  const std::map<int, int> programsKeys = {{0x03, SIGINT}, {0x1A, SIGTSTP}, {0x1C, SIGQUIT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    termios original = shells;
    c.change(original);

    const termios raw = rawModeOf(original, SignalKeys::FromTerminal);
    EXPECT_EQ(signalKeysOf(raw), programsKeys) << "on the controlling terminal";
    const termios asBytes = rawModeOf(original, SignalKeys::ReadAsBytes);
    EXPECT_EQ(signalKeysOf(asBytes), (std::map<int, int>{})) << "on another terminal";

    for (const termios& mode : {raw, asBytes}) {
      EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | IEXTEN), 0u) << "no echo, no lines, no Ctrl-V";
      EXPECT_EQ(mode.c_iflag & (ICRNL | IXON), 0u) << "CR stays CR, no flow control";
      EXPECT_EQ(mode.c_oflag & OPOST, 0u) << "frames sent as built";
      EXPECT_EQ(mode.c_cc[VMIN], 1);
      EXPECT_EQ(mode.c_cc[VTIME], 0);
    }
  }
}

// The pseudo-terminal is no terminal of this process's session: its
// signals would go to no one (or another job), so the keys come as bytes.
TEST(TerminalMode, OnAnotherTerminalTheSignalKeysArriveAsBytes) {
  struct Case {
    const char* name;
    cc_t intr;
  };
  const std::vector<Case> cases = {
      {"intr ^C", 0x03},
      {"intr ^? (the Backspace key)", 0x7F},
      {"intr ^H", 0x08},
      {"intr undef", _POSIX_VDISABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal terminal;
    termios original = terminal.settings();
    original.c_cc[VINTR] = c.intr;
    terminal.set(original);

    SignalNotes notes;
    TerminalMode mode(terminal.slaveFd(), terminal.slaveFd(), notes);
    EXPECT_EQ(mode.signalKeys(), SignalKeys::ReadAsBytes);
    const std::string keys = "\x7f\x08\x03\x1a\x1c";
    terminal.type(keys);
    EXPECT_EQ(terminal.readTyped(keys.size()), keys) << "every byte read, none a signal";
    mode.restore();
    EXPECT_TRUE(sameSettings(terminal.settings(), original))
        << describeSettings(terminal.settings()) << " after, before " << describeSettings(original);
  }
}

// On the controlling terminal Ctrl-C is SIGINT, noted at once, and the
// Backspace key is a key even where the terminal had it as intr.
TEST(TerminalMode, OnTheControllingTerminalCtrlCIsNotedAndBackspaceIsAKey) {
  PseudoTerminal terminal;
  termios original = terminal.settings();
  original.c_cc[VINTR] = 0x7F;  // stty intr '^?'
  terminal.set(original);
  ReportPipe reports;

  ChildProcess child([&] {
    // A session of its own, with the pseudo-terminal as its controlling
    // terminal (the first terminal a session leader opens).
    if (setsid() < 0) return 90;
    const int tty = open(terminal.slavePath().c_str(), O_RDWR);
    if (tty < 0 || tcgetsid(tty) != getpid()) return 91;
    SignalNotes notes;
    TerminalMode mode(tty, tty, notes);
    reports.send(mode.signalKeys() == SignalKeys::FromTerminal ? 'c' : 'x');
    char byte = 0;
    pollfd input{tty, POLLIN, 0};
    if (poll(&input, 1, 5'000) <= 0 || read(tty, &byte, 1) != 1) return 92;
    if (byte != 0x7F) return 93;
    if (notes.breakNoted()) return 94;  // Backspace raised SIGINT
    reports.send('b');
    // The SIGINT wakes the poll (or interrupts it).
    pollfd wake{notes.wakeFd(), POLLIN, 0};
    poll(&wake, 1, 5'000);
    return notes.breakNoted() ? 0 : 95;
  });
  ASSERT_EQ(reports.receive(), 'c') << "the signal keys come from the terminal";
  terminal.type("\x7f");
  ASSERT_EQ(reports.receive(), 'b') << "Backspace read as a byte";
  terminal.type("\x03");
  const auto status = child.wait();
  ASSERT_TRUE(status.has_value()) << "the child hung";
  EXPECT_EQ(describeWaitStatus(*status), "exit 0") << "Ctrl-C noted as Ctrl-Break";
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << describeSettings(terminal.settings());
}

// ---- Signals and crashes ---------------------------------------------------------

TEST(TerminalMode, EverySignalThatEndsTheProgramPutsTheTerminalBack) {
  struct Case {
    std::string name;
    int signal;
  };
  std::vector<Case> cases = {
      {"SIGTERM", SIGTERM},         {"SIGHUP", SIGHUP},     {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2},         {"SIGALRM", SIGALRM},   {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF},         {"SIGIO", SIGIO},       {"SIGPWR", SIGPWR},
      {"SIGSTKFLT", SIGSTKFLT},     {"SIGSYS", SIGSYS},     {"SIGTRAP", SIGTRAP},
      {"SIGILL", SIGILL},           {"SIGXCPU", SIGXCPU},   {"SIGSEGV", SIGSEGV},
      {"SIGBUS", SIGBUS},           {"SIGFPE", SIGFPE},     {"SIGABRT", SIGABRT},
      {"SIGQUIT", SIGQUIT},         {"SIGRTMIN", SIGRTMIN}, {"SIGRTMIN+1", SIGRTMIN + 1},
      {"SIGRTMAX-1", SIGRTMAX - 1}, {"SIGRTMAX", SIGRTMAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal terminal;
    const termios original = terminal.settings();
    ReportPipe reports;
    ChildProcess child = childInTerminalMode(terminal, reports, noCoreDump);
    ASSERT_EQ(reports.receive(), 'r');
    ASSERT_FALSE(sameSettings(terminal.settings(), original)) << "raw mode on";
    kill(child.pid(), c.signal);
    const auto status = child.wait();
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_EQ(shellStatus(*status), 128 + c.signal) << describeWaitStatus(*status);
    EXPECT_TRUE(sameSettings(terminal.settings(), original))
        << describeSettings(terminal.settings()) << " after, before " << describeSettings(original);
    EXPECT_NE(terminal.output().find("\x1b[?25h"), std::string::npos) << "the cursor shown";
  }
}

// A BBS terminal would show CAN as a glyph and knows no scroll region nor
// cursor hiding: it gets its colours reset, and nothing else.
TEST(TerminalMode, TheWayOutSendsWhatTheKindOfTerminalUnderstands) {
  struct Case {
    const char* name;
    TerminalKind kind;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a Unicode terminal", TerminalKind::Unicode,
       "\x18\x1b[0m\x1b"
       "7\x1b[r\x1b"
       "8\x1b[?25h"},
      {"an ANSI-BBS terminal", TerminalKind::AnsiBbs, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal terminal;
    ReportPipe reports;
    ChildProcess child = childInTerminalMode(terminal, reports, noCoreDump, c.kind);
    ASSERT_EQ(reports.receive(), 'r');
    kill(child.pid(), SIGTERM);
    const auto status = child.wait();
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_EQ(shellStatus(*status), 128 + SIGTERM) << describeWaitStatus(*status);
    EXPECT_EQ(terminal.output(), c.expected);
  }
}

// nohup starts the program with SIGHUP ignored, a shell without job control
// a job run with & with SIGINT and SIGQUIT ignored; neither they nor any
// other signal ignored at the start may end or interrupt it.
TEST(TerminalMode, ASignalTheProgramWasStartedWithIgnoredStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal));
    PseudoTerminal terminal;
    const termios original = terminal.settings();
    ReportPipe reports;
    ChildProcess child = childInTerminalMode(terminal, reports, [&] {
      noCoreDump();
      std::signal(signal, SIG_IGN);
    });
    ASSERT_EQ(reports.receive(), 'r');
    // A resize, which the child handles and reports, comes after the
    // signal: by the report the signal has had its effect, if any.
    kill(child.pid(), signal);
    kill(child.pid(), SIGWINCH);
    EXPECT_EQ(reports.receive(), 'w') << "ended ('\\0') or interrupted ('B') by the signal";
    kill(child.pid(), SIGUSR2);
    const auto status = child.wait();
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_EQ(shellStatus(*status), 128 + SIGUSR2) << describeWaitStatus(*status);
    EXPECT_TRUE(sameSettings(terminal.settings(), original));
  }
}

// Started with SIGINT ignored on its controlling terminal, the program
// reads Ctrl-C as a byte, so that it still is Ctrl-Break (a raised SIGINT
// would be lost); nothing of the three keys raises a signal there.
TEST(TerminalMode, WithSigintIgnoredCtrlCOnTheControllingTerminalIsReadAsCtrlBreak) {
  PseudoTerminal terminal;
  const termios original = terminal.settings();
  ReportPipe reports;
  ChildProcess child([&] {
    signal(SIGINT, SIG_IGN);
    if (setsid() < 0) return 90;
    const int tty = open(terminal.slavePath().c_str(), O_RDWR);
    if (tty < 0 || tcgetsid(tty) != getpid()) return 91;
    SignalNotes notes;
    TerminalMode mode(tty, tty, notes);
    TerminalKeyboard keyboard(tty, notes, {}, mode.signalKeys());
    termios raw{};
    tcgetattr(tty, &raw);
    reports.send(mode.signalKeys() == SignalKeys::ReadAsBytes && signalKeysOf(raw).empty() ? 'b'
                                                                                           : 's');
    return keyboard.waitKey().kind == KeyKind::Break ? 0 : 92;
  });
  ASSERT_EQ(reports.receive(), 'b') << "the signal keys are read as bytes";
  terminal.type("\x03");
  const auto status = child.wait();
  ASSERT_TRUE(status.has_value()) << "Ctrl-C was lost";
  EXPECT_EQ(describeWaitStatus(*status), "exit 0") << "Ctrl-C read as Ctrl-Break";
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << describeSettings(terminal.settings());
}

// Deep enough to overflow any stack; the depth only stops a compiler from
// proving the recursion endless.
int overflow(volatile const char* above, long depth) {
  volatile char frame[512];
  frame[0] = above != nullptr ? above[0] : 1;
  if (depth <= 0) return frame[0];
  return overflow(frame, depth - 1) + frame[1];
}

TEST(TerminalMode, AStackOverflowPutsTheTerminalBack) {
  PseudoTerminal terminal;
  const termios original = terminal.settings();
  ChildProcess child([&] {
    noCoreDump();
    SignalNotes notes;
    TerminalMode mode(terminal.slaveFd(), terminal.slaveFd(), notes);
    return overflow(nullptr, 1L << 40);
  });
  const auto status = child.wait();
  ASSERT_TRUE(status.has_value()) << "the child did not end";
  EXPECT_EQ(describeWaitStatus(*status), "signal " + std::to_string(SIGSEGV));
  EXPECT_TRUE(sameSettings(terminal.settings(), original))
      << describeSettings(terminal.settings()) << " after, before " << describeSettings(original);
  EXPECT_NE(terminal.output().find("\x1b[?25h"), std::string::npos) << "the cursor shown";
}

// ---- The background ----------------------------------------------------------------

// On the test's word ('f') the leader hands the job the foreground and
// continues it, as a shell's fg does.
TEST(TerminalMode, InTheBackgroundTheTerminalIsLeftAloneUntilTheForeground) {
  PseudoTerminal terminal;
  const termios original = terminal.settings();
  ReportPipe reports;
  ReportPipe commands;
  ChildProcess leader = backgroundJob(
      terminal, reports,
      [&](SignalNotes& notes) {
        reports.send(TerminalMode::takeTerminal() ? 'F' : 'b');
        for (;;) {
          pollfd wake{notes.wakeFd(), POLLIN, 0};
          poll(&wake, 1, -1);
          notes.drainWake();
          reports.send(TerminalMode::takeTerminal() ? 'f' : 'b');
        }
      },
      [&](int tty, pid_t job) {
        if (commands.receive(10'000) == 'f') {
          signal(SIGTTOU, SIG_IGN);
          tcsetpgrp(tty, job);
          kill(job, SIGCONT);
        }
      });
  pid_t job = 0;
  ASSERT_TRUE(reports.receiveValue(job));
  ASSERT_EQ(reports.receive(), 'b') << "started in the background, and not stopped";
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << "no raw mode in the background";

  kill(job, SIGCONT);  // bg
  ASSERT_EQ(reports.receive(), 'b') << "continued, still in the background";
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << "still no raw mode";
  EXPECT_EQ(terminal.output(), "") << "nothing written";

  commands.send('f');
  ASSERT_EQ(reports.receive(), 'f') << "in the foreground";
  EXPECT_FALSE(sameSettings(terminal.settings(), original)) << "raw mode in the foreground";

  kill(job, SIGTERM);
  const auto status = leader.wait();
  ASSERT_TRUE(status.has_value()) << "the job did not end";
  EXPECT_EQ(describeWaitStatus(*status), "exit 143");
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << describeSettings(terminal.settings());
}

// Whether the signal waits to be taken by the process, as its status says.
bool signalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ull << (signal - 1);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
    }
  }
  return false;
}

// Thirty SIGTSTP in a burst to a job in the foreground: it stops once, and
// one SIGCONT, as fg sends it, has it go on, in raw mode, with one redraw
// noted. The session leader, a shell of sorts, reports each stop it sees.
// The terminal takes no output until the test reads it, so the stop's own
// bytes (the cursor shown) keep the first SIGTSTP's handler waiting while
// the others come.
TEST(TerminalMode, StopsInABurstFoldIntoOneAndOneContinueResumes) {
  PseudoTerminal terminal;
  const termios original = terminal.settings();
  ReportPipe reports;  // the job: 'r' in place, then 'c' at each redraw noted
  ReportPipe stops;    // the leader: the job's pid, then 's' at each stop
  ChildProcess leader([&] {
    if (setsid() < 0) return 90;
    const int tty = open(terminal.slavePath().c_str(), O_RDWR);
    if (tty < 0) return 91;
    const pid_t job = fork();
    if (job == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the leader, should the test give up
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(tty, getpid());
      signal(SIGTTOU, SIG_DFL);
      SignalNotes notes;
      TerminalMode mode(tty, tty, notes);
      reports.send('r');
      for (;;) {
        pollfd wake{notes.wakeFd(), POLLIN, 0};
        poll(&wake, 1, -1);
        notes.drainWake();
        if (notes.takeRedraw()) reports.send('c');
      }
    }
    setpgid(job, job);
    stops.sendValue(job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) != job) return 92;
      if (!WIFSTOPPED(status)) return shellStatus(status);
      stops.send('s');
    }
  });
  pid_t job = 0;
  ASSERT_TRUE(stops.receiveValue(job));
  ASSERT_EQ(reports.receive(), 'r');
  ASSERT_FALSE(sameSettings(terminal.settings(), original)) << "raw mode in the foreground";

  // The terminal's output filled up.
  const int flags = fcntl(terminal.slaveFd(), F_GETFL);
  fcntl(terminal.slaveFd(), F_SETFL, flags | O_NONBLOCK);
  // Filled again until not a byte more goes in: the terminal moves what it
  // holds on to the reading side a little later, making room.
  const std::string filler(4096, 'x');
  for (int quiet = 0, look = 0; quiet < 3 && look < 1'000; ++look) {
    bool took = false;
    while (write(terminal.slaveFd(), filler.data(), filler.size()) > 0) {
      took = true;
    }
    quiet = took ? 0 : quiet + 1;
    poll(nullptr, 0, 1);
  }
  fcntl(terminal.slaveFd(), F_SETFL, flags);

  // The first taken, then the rest while its handler waits to write.
  kill(job, SIGTSTP);
  for (int look = 0; look < 2'000 && signalPending(job, SIGTSTP); ++look) {
    poll(nullptr, 0, 1);
  }
  for (int i = 1; i < 30; ++i) {
    kill(job, SIGTSTP);
  }
  char stopped = 0;
  for (int look = 0; look < 100 && stopped == 0; ++look) {
    terminal.output();
    stopped = stops.receive(20);
  }
  ASSERT_EQ(stopped, 's') << "stopped";
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << "the terminal put back while stopped";
  terminal.output();
  kill(job, SIGCONT);
  EXPECT_EQ(reports.receive(), 'c') << "going on after one SIGCONT";
  EXPECT_FALSE(sameSettings(terminal.settings(), original)) << "raw mode again";

  kill(job, SIGTERM);
  const auto status = leader.wait();
  ASSERT_TRUE(status.has_value()) << "the job did not end";
  EXPECT_EQ(describeWaitStatus(*status), "exit 143");
  EXPECT_TRUE(sameSettings(terminal.settings(), original)) << describeSettings(terminal.settings());
}

// SIGTERM and SIGHUP end a job in the background at once, without a word
// to the terminal, the way kill %1 sends them (with SIGCONT to a stopped
// job).
TEST(TerminalMode, ABackgroundJobEndsAtOnceAtSigtermOrSighupTerminalUntouched) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    PseudoTerminal terminal;
    const termios original = terminal.settings();
    ReportPipe reports;
    ChildProcess leader = backgroundJob(terminal, reports, [&](SignalNotes&) {
      reports.send('r');
      for (;;) pause();
    });
    pid_t job = 0;
    ASSERT_TRUE(reports.receiveValue(job));
    ASSERT_EQ(reports.receive(), 'r');
    kill(job, SIGSTOP);
    kill(job, signal);
    kill(job, SIGCONT);
    const auto status = leader.wait();
    ASSERT_TRUE(status.has_value()) << "the job did not end";
    EXPECT_EQ(describeWaitStatus(*status), "exit " + std::to_string(128 + signal));
    EXPECT_TRUE(sameSettings(terminal.settings(), original));
    EXPECT_EQ(terminal.output(), "") << "nothing written";
  }
}

}  // namespace
}  // namespace quotaman
