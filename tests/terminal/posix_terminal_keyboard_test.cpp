#include "terminal/posix_terminal_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/key_print.h"
#include "terminal/child_process.h"
#include "terminal/posix_signal_notes.h"
#include "terminal/posix_terminal_mode.h"
#include "terminal/pseudo_terminal.h"

namespace quotaman {
namespace {

using namespace testing::keys;

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    readFd = fds[0];
    writeFd = fds[1];
  }
  ~Pipe() {
    close(readFd);
    if (writeFd >= 0) close(writeFd);
  }
  int readFd = -1;
  int writeFd = -1;
};

// The keyboard over a pipe, as when stdin is a file of keys. Everything the
// tests write is in the pipe before the keyboard waits, so no wait blocks.
class PipeKeyboard : public ::testing::Test {
 protected:
  void type(std::string_view bytes) {
    ASSERT_EQ(write(pipe_.writeFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void endInput() {
    close(pipe_.writeFd);
    pipe_.writeFd = -1;
  }
  std::vector<Key> waitKeys(int count) {
    std::vector<Key> keys;
    for (int i = 0; i < count; ++i) keys.push_back(keyboard_.waitKey());
    return keys;
  }

  Pipe pipe_;  // first: the keyboard below reads from it
  SignalNotes notes_;
  int wakes_ = 0;
  int terminalGone_ = 0;
  TerminalKeyboard keyboard_{
      pipe_.readFd, notes_,
      TerminalKeyboard::Hooks{.onWake = [this] { ++wakes_; },
                              .onTerminalGone = [this] { ++terminalGone_; }}};
};

TEST_F(PipeKeyboard, KeysComeInOrderAndTheEndOfInputEndsTheRunUnfinished) {
  type("ab\x1b[D\r\n");
  type("c\r");
  endInput();
  EXPECT_EQ(waitKeys(7),
            (std::vector<Key>{chr('a'), chr('b'), left, enter, chr('c'), enter, inputEnd}));
  EXPECT_EQ(keyboard_.waitKey(), inputEnd) << "every later wait too";
  EXPECT_FALSE(keyboard_.breakPending()) << "the end of input is no Ctrl-Break for output";
  EXPECT_EQ(terminalGone_, 0) << "a file that ends is no lost terminal";
}

TEST_F(PipeKeyboard, EscAtTheEndOfInputIsTheEscKey) {
  type("x\x1b");
  endInput();
  EXPECT_EQ(waitKeys(3), (std::vector<Key>{chr('x'), escape, inputEnd}));
}

TEST_F(PipeKeyboard, CtrlBreakAfterTheEndOfInputIsCtrlBreak) {
  endInput();
  EXPECT_EQ(keyboard_.waitKey(), inputEnd);
  notes_.noteBreak();
  EXPECT_EQ(keyboard_.waitKey(), breakKey) << "the sysop stopped it: a stopped run, not a cut one";
}

TEST_F(PipeKeyboard, NotedBreakComesBeforeTypedAheadKeysAndStays) {
  type("abc");
  notes_.noteBreak();
  EXPECT_TRUE(keyboard_.breakPending());
  EXPECT_EQ(waitKeys(2), (std::vector<Key>{breakKey, breakKey}));
}

TEST_F(PipeKeyboard, BreakNotedDuringAWaitEndsIt) {
  // Nothing typed and the input still open: only the self-pipe can wake it.
  notes_.noteBreak();
  EXPECT_EQ(keyboard_.waitKey(), breakKey);
}

TEST_F(PipeKeyboard, RedrawNoteDuringAWaitRunsTheWakeHook) {
  notes_.noteRedraw();
  type("k");
  EXPECT_EQ(keyboard_.waitKey(), chr('k'));
  EXPECT_EQ(wakes_, 1);
  EXPECT_TRUE(notes_.takeRedraw()) << "the note is left for the display to take";
}

TEST_F(PipeKeyboard, DiscardDropsTheKeysTypedAhead) {
  type("abc\r");
  EXPECT_EQ(keyboard_.waitKey(), chr('a'));
  keyboard_.discardTypeAhead();
  type("z");
  endInput();
  EXPECT_EQ(waitKeys(2), (std::vector<Key>{chr('z'), inputEnd}));
}

// A file's bytes are the keys typed: Ctrl-C is Ctrl-Break there too, at its
// place among the keys (those before it answer their waits first); Ctrl-Z
// and Ctrl-\ suspend and quit only from a terminal.
TEST_F(PipeKeyboard, ACtrlCByteFromAFileIsCtrlBreakInItsPlace) {
  type("ab\x03\x1a\x1cz");
  endInput();
  EXPECT_EQ(waitKeys(6), (std::vector<Key>{chr('a'), chr('b'), breakKey, other, other, chr('z')}));
  EXPECT_FALSE(notes_.breakNoted()) << "a key in its place, not a note that jumps the queue";
}

TEST_F(PipeKeyboard, BreakIsWatchedOnTheSelfPipeAlone) {
  EXPECT_EQ(keyboard_.breakWatchFds(), std::vector<int>{notes_.wakeFd()});
  type("abc");
  EXPECT_FALSE(keyboard_.pollBreak());
  notes_.noteBreak();
  EXPECT_TRUE(keyboard_.pollBreak());
  EXPECT_EQ(waitKeys(1), std::vector<Key>{breakKey});
}

TEST_F(PipeKeyboard, AFileIsReadInTheBackgroundToo) {
  int looks = 0;
  TerminalKeyboard keyboard(pipe_.readFd, notes_, TerminalKeyboard::Hooks{.takeTerminal = [&] {
                              ++looks;
                              return false;
                            }});
  type("k");
  EXPECT_EQ(keyboard.waitKey(), chr('k'));
  EXPECT_EQ(looks, 0) << "no foreground to wait for";
}

// The keyboard on a terminal that is not the controlling one: its signals
// are off (as TerminalMode sets them there), so the signal keys arrive as
// bytes.
class TerminalKeyboardOffControl : public ::testing::Test {
 protected:
  TerminalKeyboardOffControl() {
    terminal_.set(rawModeOf(terminal_.settings(), SignalKeys::ReadAsBytes));
  }
  std::vector<Key> waitKeys(int count) {
    std::vector<Key> keys;
    for (int i = 0; i < count; ++i) keys.push_back(keyboard_.waitKey());
    return keys;
  }
  testing::PseudoTerminal terminal_;
  SignalNotes notes_;
  int wakes_ = 0;
  int quits_ = 0;
  int suspends_ = 0;
  TerminalKeyboard keyboard_{terminal_.slaveFd(), notes_,
                             TerminalKeyboard::Hooks{
                                 .onWake = [this] { ++wakes_; },
                                 .onTerminalGone = [] { FAIL() << "the terminal is still there"; },
                                 .onQuit = [this] { ++quits_; },
                                 .onSuspend = [this] { ++suspends_; },
                             },
                             SignalKeys::ReadAsBytes};
};

TEST_F(TerminalKeyboardOffControl, BackspaceKeysRubOutAndCtrlCIsBreak) {
  terminal_.typeAndWait("a\x7f\x08\r");
  EXPECT_EQ(waitKeys(4), (std::vector<Key>{chr('a'), backspace, backspace, enter}));
  terminal_.typeAndWait("b\x03");
  EXPECT_EQ(waitKeys(2), (std::vector<Key>{breakKey, breakKey}))
      << "Break before the key typed ahead";
  EXPECT_TRUE(keyboard_.breakPending());
}

TEST_F(TerminalKeyboardOffControl, CtrlCIsNotedAtTheNextLookWithoutAWait) {
  EXPECT_FALSE(keyboard_.breakPending());
  terminal_.typeAndWait("\x03");
  EXPECT_TRUE(keyboard_.breakPending()) << "as at the next item printed";
}

TEST_F(TerminalKeyboardOffControl, CtrlZAndCtrlBackslashSuspendAndQuit) {
  terminal_.typeAndWait(
      "a\x1a"
      "b\x1c"
      "c");
  EXPECT_EQ(waitKeys(3), (std::vector<Key>{chr('a'), chr('b'), chr('c')}));
  EXPECT_EQ(suspends_, 1);
  EXPECT_EQ(quits_, 1);
  EXPECT_FALSE(keyboard_.breakPending());
}

TEST_F(TerminalKeyboardOffControl, BreakIsWatchedOnTheSelfPipeAndTheInput) {
  EXPECT_EQ(keyboard_.breakWatchFds(), (std::vector<int>{notes_.wakeFd(), terminal_.slaveFd()}));
  terminal_.typeAndWait("xy");
  EXPECT_FALSE(keyboard_.pollBreak()) << "keys are no Ctrl-Break";
  EXPECT_EQ(terminal_.unread(), 0) << "taken, so that the input is no longer readable";
  terminal_.typeAndWait("\x03");
  EXPECT_TRUE(keyboard_.pollBreak());
  EXPECT_EQ(waitKeys(1), std::vector<Key>{breakKey});
  keyboard_.discardTypeAhead();
}

TEST_F(TerminalKeyboardOffControl, PollBreakKeepsTheKeysTypedAheadAndTheRedrawNote) {
  terminal_.typeAndWait("xy");
  notes_.noteRedraw();
  EXPECT_FALSE(keyboard_.pollBreak());
  pollfd wake{notes_.wakeFd(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 0), 0) << "the self-pipe drained";
  EXPECT_TRUE(notes_.takeRedraw()) << "the redraw left for the display";
  EXPECT_EQ(waitKeys(2), (std::vector<Key>{chr('x'), chr('y')}));
}

// The terminal's answer about its cursor, waited for among the keys: it is
// never a key, the keys around it keep their order, and the wait ends at
// Ctrl-Break or its time. Everything is typed before the wait, so that only
// the cases that must end by their time do (with no time at all).
TEST(TerminalKeyboardCursorReport, IsAwaitedAmongTheKeys) {
  struct Case {
    const char* name;
    std::string typed;
    int timeoutMs;
    std::optional<CursorReport> report;
    std::vector<Key> keysAfter;
  };
  const Case cases[] = {
      {"the answer alone", "\x1b[1;3R", 200, CursorReport{1, 3}, {}},
      {"keys typed before and after it keep their order",
       "ab\x1b[1;2Rc\r",
       200,
       CursorReport{1, 2},
       {chr('a'), chr('b'), chr('c'), enter}},
      {"Ctrl-C ends the wait", "x\x03", 5'000, std::nullopt, {breakKey}},
      {"no answer in the time given", "z", 0, std::nullopt, {chr('z')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PseudoTerminal terminal;
    terminal.set(rawModeOf(terminal.settings(), SignalKeys::ReadAsBytes));
    SignalNotes notes;
    TerminalKeyboard keyboard(
        terminal.slaveFd(), notes,
        TerminalKeyboard::Hooks{.onTerminalGone = [] { FAIL() << "the terminal is there"; }},
        SignalKeys::ReadAsBytes);
    terminal.typeAndWait(c.typed);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(keyboard.awaitCursorReport(c.timeoutMs), c.report);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    std::vector<Key> keys;
    for (std::size_t i = 0; i < c.keysAfter.size(); ++i) keys.push_back(keyboard.waitKey());
    EXPECT_EQ(keys, c.keysAfter);
  }
}

// An answer that comes too late, read during a key wait, is not taken for
// the answer to the next question.
TEST(TerminalKeyboardCursorReport, ALateAnswerIsNotTheNextOne) {
  testing::PseudoTerminal terminal;
  terminal.set(rawModeOf(terminal.settings(), SignalKeys::ReadAsBytes));
  SignalNotes notes;
  TerminalKeyboard keyboard(terminal.slaveFd(), notes, TerminalKeyboard::Hooks{},
                            SignalKeys::ReadAsBytes);
  terminal.typeAndWait("\x1b[5;9Rk");
  EXPECT_EQ(keyboard.waitKey(), chr('k'));
  EXPECT_EQ(keyboard.awaitCursorReport(0), std::nullopt);
  terminal.typeAndWait("\x1b[1;3R");
  EXPECT_EQ(keyboard.awaitCursorReport(200), (CursorReport{1, 3}));
}

// The answer that is due goes to the hook whenever the keys are next read
// or looked at, once; one that is not due never does. An answer that is in
// the input already counts even when its time is up by the time it is read.
TEST(TerminalKeyboardCursorReport, TheDueAnswerGoesToTheHookWhenItIsRead) {
  struct Case {
    const char* name;
    std::optional<int> dueWithinMs;  // none: no question asked
    std::string typed;
    bool look;  // taken by a look, else by a key wait
    std::vector<CursorReport> handed;
    std::vector<Key> keys;
    std::string typedLater = {};  // after the first key is taken
  };
  const Case cases[] = {
      {"read at a key wait", 200, "ab\x1b[1;2R\r", false, {{1, 2}}, {chr('a'), chr('b'), enter}},
      {"taken by a look before a frame", 200, "\x1b[1;3Rk", true, {{1, 3}}, {chr('k')}},
      {"there before its time was up, read after", 0, "\x1b[1;3Rk", false, {{1, 3}}, {chr('k')}},
      {"two answers to one question",
       200,
       "\x1b[1;2Rz",
       false,
       {{1, 2}},
       {chr('z'), chr('y')},
       "\x1b[1;3Ry"},
      {"no question asked", std::nullopt, "\x1b[1;2Rk", true, {}, {chr('k')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PseudoTerminal terminal;
    terminal.set(rawModeOf(terminal.settings(), SignalKeys::ReadAsBytes));
    SignalNotes notes;
    TerminalKeyboard keyboard(terminal.slaveFd(), notes, TerminalKeyboard::Hooks{},
                              SignalKeys::ReadAsBytes);
    std::vector<CursorReport> handed;
    keyboard.setOnCursorReport([&](CursorReport report) { handed.push_back(report); });
    if (c.dueWithinMs) {
      keyboard.expectCursorReport(*c.dueWithinMs);
    }
    terminal.typeAndWait(c.typed);
    if (c.look) {
      keyboard.lookForCursorReport();
      EXPECT_EQ(handed, c.handed) << "by the look";
    }
    std::vector<Key> keys;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      keys.push_back(keyboard.waitKey());
      if (i == 0 && !c.typedLater.empty()) {
        terminal.typeAndWait(c.typedLater);
      }
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(handed, c.handed);
    const std::optional<CursorReport> answer =
        c.handed.empty() ? std::nullopt : std::optional<CursorReport>(c.handed.front());
    EXPECT_EQ(keyboard.settleCursorReport(), answer) << "the answer that came, at once";
    EXPECT_EQ(keyboard.settleCursorReport(), std::nullopt) << "settled once";
  }
}

TEST(TerminalKeyboardInTheBackground, ReadsNothingUntilTheForeground) {
  testing::PseudoTerminal terminal;
  terminal.set(rawModeOf(terminal.settings(), SignalKeys::FromTerminal));
  SignalNotes notes;
  int looks = 0;
  int unreadInTheBackground = -1;
  int wakes = 0;
  TerminalKeyboard keyboard(terminal.slaveFd(), notes,
                            TerminalKeyboard::Hooks{
                                .onWake = [&] { ++wakes; },
                                .takeTerminal =
                                    [&] {
                                      if (++looks > 1) return true;
                                      unreadInTheBackground = terminal.unread();
                                      // As the SIGCONT of a later fg.
                                      notes.noteRedraw();
                                      return false;
                                    },
                            });
  terminal.typeAndWait("k");
  EXPECT_EQ(keyboard.waitKey(), chr('k'));
  EXPECT_EQ(unreadInTheBackground, 1) << "nothing read in the background";
  EXPECT_EQ(looks, 2) << "woken by the note, it looked again";
  EXPECT_EQ(wakes, 1) << "and had the display redraw";
}

// A plain-text run leaves the keys' terminal in its own mode, lines and
// all: there Ctrl-D at the start of a line reads as an end of file, the
// end of the input from a terminal, which is Ctrl-Break; the terminal is
// not gone. A terminal that hung up reads the same way, and is gone.
TEST(TerminalKeyboardInItsOwnMode, CtrlDIsCtrlBreakAHangUpIsTheTerminalGone) {
  struct Case {
    const char* name;
    bool hangUp;  // else Ctrl-D is typed
    bool gone;
  };
  const Case cases[] = {
      {"Ctrl-D at a question", false, false},
      {"the terminal hung up", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios settings{};
    tcgetattr(slave, &settings);
    settings = testing::cookedSettings(settings);
    tcsetattr(slave, TCSANOW, &settings);
    SignalNotes notes;
    bool gone = false;
    TerminalKeyboard keyboard(slave, notes,
                              TerminalKeyboard::Hooks{.onTerminalGone = [&] { gone = true; }});
    if (c.hangUp) {
      close(master);
      master = -1;
    } else {
      ASSERT_EQ(write(master, "\x04", 1), 1);
    }
    EXPECT_EQ(keyboard.waitKey(), breakKey);
    EXPECT_EQ(gone, c.gone);
    EXPECT_EQ(notes.breakNoted(), !c.gone) << "Ctrl-Break noted, as Ctrl-C would";
    close(slave);
    if (master >= 0) close(master);
  }
}

// Keys that cannot be read at all (a terminal opened for writing only) are
// no hang-up: the wait for a key throws the read's error.
TEST(TerminalKeyboardInItsOwnMode, AnInputThatCannotBeReadIsAFailureNotAHangUp) {
  testing::PseudoTerminal terminal;
  const int writeOnly = open(terminal.slavePath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(writeOnly, 0);
  SignalNotes notes;
  TerminalKeyboard keyboard(writeOnly, notes, TerminalKeyboard::Hooks{.onTerminalGone = [] {
                              FAIL() << "the terminal is still there";
                            }});
  terminal.type("y\n");
  int failedWith = 0;
  try {
    keyboard.waitKey();
  } catch (const KeyInputFailure& failure) {
    failedWith = failure.errorNumber;
  }
  EXPECT_EQ(failedWith, EBADF);
  close(writeOnly);
}

// The process state as /proc shows it: R running, S waiting, T stopped.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t afterName = line.rfind(')');
  return afterName != std::string::npos && afterName + 2 < line.size() ? line[afterName + 2] : '?';
}

// A plain-text run leaves its keys' terminal in its own mode and has no raw
// mode to take back: still, in the background of its controlling terminal
// it reads nothing there, where a line typed for the foreground job would
// have every read raise SIGTTIN (here, with no handler, stopping the job;
// with the program's, failing at once, for ever). In the foreground it
// reads the line.
TEST(TerminalKeyboardInTheBackground, AKeysTerminalLeftInItsOwnModeIsNotReadEither) {
  testing::PseudoTerminal terminal;
  int reports[2];   // the leader: the job's pid; the job: 'w' as its wait begins
  int go[2];        // to the job: begin the wait for a key
  int commands[2];  // to the leader: fg
  ASSERT_EQ(pipe2(reports, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(commands, O_CLOEXEC), 0);
  auto receive = [](int fd, void* into, std::size_t size) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 10'000) > 0 && read(fd, into, size) == static_cast<ssize_t>(size);
  };
  testing::ChildProcess leader([&] {
    if (setsid() < 0) return 90;
    const int tty = open(terminal.slavePath().c_str(), O_RDWR);
    if (tty < 0) return 91;
    const pid_t job = fork();
    if (job == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the leader, should the test give up
      setpgid(0, 0);
      SignalNotes notes;
      TerminalKeyboard keyboard(tty, notes, TerminalKeyboard::Hooks{});
      char begin = 0;
      if (!receive(go[0], &begin, 1)) _exit(92);
      const char waiting = 'w';
      if (write(reports[1], &waiting, 1) != 1) _exit(92);
      const Key key = keyboard.waitKey();
      _exit(key == chr('k') ? 0 : 93);
    }
    setpgid(job, job);
    if (write(reports[1], &job, sizeof job) != sizeof job) return 94;
    char command = 0;
    if (!receive(commands[0], &command, 1)) return 95;
    // fg
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(tty, job);
    kill(job, SIGCONT);
    int status = 0;
    if (waitpid(job, &status, 0) != job) return 96;
    return testing::shellStatus(status);
  });
  pid_t job = 0;
  ASSERT_TRUE(receive(reports[0], &job, sizeof job));
  // A line the foreground job has not read yet, there for the reading
  // before the job begins to wait.
  terminal.type("k\n");
  for (int look = 0; look < 2'000 && terminal.unread() < 2; ++look) {
    poll(nullptr, 0, 1);
  }
  ASSERT_EQ(terminal.unread(), 2);
  const char begin = 'g';
  ASSERT_EQ(write(go[1], &begin, 1), 1);
  char waiting = 0;
  ASSERT_TRUE(receive(reports[0], &waiting, 1));
  // Running into its wait: then waiting (S), or stopped by SIGTTIN (T).
  char state = processState(job);
  for (int look = 0; look < 2'000 && state != 'S' && state != 'T'; ++look) {
    poll(nullptr, 0, 1);
    state = processState(job);
  }
  EXPECT_EQ(state, 'S') << "waiting for the foreground, not stopped by a read";
  EXPECT_EQ(terminal.unread(), 2) << "the line left unread in the background";
  const char foreground = 'f';
  ASSERT_EQ(write(commands[1], &foreground, 1), 1);
  const auto status = leader.wait();
  ASSERT_TRUE(status.has_value()) << "the job did not end";
  EXPECT_EQ(testing::describeWaitStatus(*status), "exit 0") << "the key read in the foreground";
  for (int fd : {reports[0], reports[1], go[0], go[1], commands[0], commands[1]}) {
    close(fd);
  }
}

}  // namespace
}  // namespace quotaman
