// The one wait on a descriptor, on real pipes: it ends when the pipe is
// ready, at its deadline and at Ctrl-Break, noted before the wait or during
// it, and a signal that interrupts it ends nothing by itself. Whatever must
// happen during a wait is done by a thread a few milliseconds in; every
// wait has a deadline, so a fault fails a test instead of hanging it.
#include "posix/posix_descriptor_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quotaman {
namespace {

using namespace std::chrono_literals;
using Clock = DescriptorWait::Clock;

// Long beside every wait that is expected to end sooner: only a wait that
// missed its event runs into it.
constexpr auto generousDeadline = 5s;
// What "at once" allows on a busy machine, and still far below the
// generous deadline.
constexpr auto promptly = 1s;
// How long the helper thread lets the wait run before it acts.
constexpr auto actAfter = 20ms;

struct Pipe {
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    readFd = fds[0];
    writeFd = fds[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void put(char byte = 'k') const { EXPECT_EQ(::write(writeFd, &byte, 1), 1); }
  // Fills the pipe until a write would block.
  void fill() const {
    const int flags = ::fcntl(writeFd, F_GETFL);
    ::fcntl(writeFd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(writeFd, block.data(), block.size()) > 0) {
    }
    ::fcntl(writeFd, F_SETFL, flags);
  }
  void drain() const {
    const int flags = ::fcntl(readFd, F_GETFL);
    ::fcntl(readFd, F_SETFL, flags | O_NONBLOCK);
    char bytes[4096];
    while (::read(readFd, bytes, sizeof bytes) > 0) {
    }
    ::fcntl(readFd, F_SETFL, flags);
  }
  void closeRead() {
    if (readFd >= 0) {
      ::close(readFd);
      readFd = -1;
    }
  }
  void closeWrite() {
    if (writeFd >= 0) {
      ::close(writeFd);
      writeFd = -1;
    }
  }

  int readFd = -1;
  int writeFd = -1;
};

// Ctrl-Break as the program learns of it: a flag, and a byte in a pipe
// that wakes a wait. The look takes nothing, so a byte stays readable.
class PipeBreakWatch : public BreakWatch {
 public:
  std::vector<int> breakWatchFds() const override { return {pipe_.readFd}; }
  bool pollBreak() override {
    ++looks_;
    return noted_.load();
  }

  void pressBreak() {
    noted_ = true;
    pipe_.put('b');
  }
  // Noted by a handler that wrote no byte: only a look finds it.
  void noteBreakQuietly() { noted_ = true; }
  // A note that is no Ctrl-Break (a resize), or a key typed ahead.
  void wakeWithoutBreak() { pipe_.put('n'); }
  int looks() const { return looks_; }

 private:
  Pipe pipe_;
  std::atomic<bool> noted_{false};
  std::atomic<int> looks_{0};
};

// Runs an action on another thread after a delay, and waits for it at the
// end of the scope or at finish(), which says when the action began: a wait
// that ended before then did not wait for it.
class Later {
 public:
  Later(std::chrono::milliseconds delay, std::function<void()> action)
      : thread_([this, delay, action = std::move(action)] {
          std::this_thread::sleep_for(delay);
          actedAt_ = Clock::now();
          action();
        }) {}
  ~Later() { finish(); }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

  Clock::time_point finish() {
    if (thread_.joinable()) thread_.join();
    return actedAt_;
  }

 private:
  Clock::time_point actedAt_{};
  std::thread thread_;
};

struct Timed {
  WaitEnd end;
  Clock::duration took;
  Clock::time_point endedAt;
};

Timed timedWait(DescriptorWait& wait, Clock::duration deadlineIn) {
  const auto start = Clock::now();
  const WaitEnd end = wait.until(start + deadlineIn);
  const auto endedAt = Clock::now();
  return Timed{end, endedAt - start, endedAt};
}

// ---- The descriptor ---------------------------------------------------------

TEST(DescriptorWait, APipeThatBecomesReadyEndsTheWait) {
  struct Case {
    const char* name;
    Readiness readiness;
    std::function<void(Pipe&)> before;  // on this thread, before the wait
    std::function<void(Pipe&)> during;  // on another thread, during the wait
    int Pipe::*waitedFd;
  };
  const Case cases[] = {
      {"a byte arrives", Readiness::Readable, [](Pipe&) {}, [](Pipe& pipe) { pipe.put(); },
       &Pipe::readFd},
      {"the writer hangs up: the next read says so", Readiness::Readable, [](Pipe&) {},
       [](Pipe& pipe) { pipe.closeWrite(); }, &Pipe::readFd},
      {"a full pipe is read", Readiness::Writable, [](Pipe& pipe) { pipe.fill(); },
       [](Pipe& pipe) { pipe.drain(); }, &Pipe::writeFd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    c.before(pipe);
    PipeBreakWatch watch;
    DescriptorWait wait(pipe.*c.waitedFd, c.readiness, &watch);
    Later act(actAfter, [&] { c.during(pipe); });
    const Timed timed = timedWait(wait, generousDeadline);
    const Clock::time_point actedAt = act.finish();
    EXPECT_EQ(timed.end, WaitEnd::Ready);
    EXPECT_GE(timed.endedAt, actedAt) << "it did not wait for the pipe";
    EXPECT_LT(timed.took, promptly);
  }
}

TEST(DescriptorWait, ADescriptorThatStaysBusyWaitsUntilTheDeadline) {
  struct Case {
    const char* name;
    Clock::duration deadlineIn;
    Clock::duration atLeast;
  };
  const Case cases[] = {
      {"a deadline ahead", 60ms, 60ms},
      {"a deadline passed already: one look", -1ms, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    PipeBreakWatch watch;
    DescriptorWait wait(pipe.readFd, Readiness::Readable, &watch);
    const Timed timed = timedWait(wait, c.deadlineIn);
    EXPECT_EQ(timed.end, WaitEnd::Deadline);
    EXPECT_GE(timed.took, c.atLeast) << "it ended before the deadline";
    EXPECT_LT(timed.took, c.atLeast + promptly);
  }

  // A deadline passed still looks whether the descriptor is ready.
  Pipe pipe;
  pipe.put();
  DescriptorWait wait(pipe.readFd, Readiness::Readable, nullptr);
  EXPECT_EQ(wait.until(Clock::now() - 1ms), WaitEnd::Ready);
}

// ---- Ctrl-Break ---------------------------------------------------------------

TEST(DescriptorWait, CtrlBreakNotedBeforeTheWaitEndsItUnlessTheDescriptorIsReady) {
  struct Case {
    const char* name;
    bool ready;
    WaitEnd expected;
  };
  const Case cases[] = {
      {"nothing to read: Break without waiting", false, WaitEnd::Break},
      {"a byte to read: a ready device is not held up", true, WaitEnd::Ready},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    if (c.ready) {
      pipe.put();
    }
    PipeBreakWatch watch;
    watch.noteBreakQuietly();
    DescriptorWait wait(pipe.readFd, Readiness::Readable, &watch);
    const Timed timed = timedWait(wait, generousDeadline);
    EXPECT_EQ(timed.end, c.expected);
    EXPECT_LT(timed.took, promptly);
  }
}

TEST(DescriptorWait, CtrlBreakDuringTheWaitEndsIt) {
  struct Case {
    const char* name;
    std::function<void(PipeBreakWatch&)> during;  // on another thread
  };
  const Case cases[] = {
      {"Ctrl-Break wakes the wait", [](PipeBreakWatch& watch) { watch.pressBreak(); }},
      {"a note first, then Ctrl-Break noted without waking",
       [](PipeBreakWatch& watch) {
         watch.wakeWithoutBreak();
         std::this_thread::sleep_for(actAfter);
         watch.noteBreakQuietly();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    PipeBreakWatch watch;
    DescriptorWait wait(pipe.readFd, Readiness::Readable, &watch);
    Later act(actAfter, [&] { c.during(watch); });
    const Timed timed = timedWait(wait, generousDeadline);
    const Clock::time_point actedAt = act.finish();
    EXPECT_EQ(timed.end, WaitEnd::Break);
    EXPECT_GE(timed.endedAt, actedAt) << "it did not wait for Ctrl-Break";
    EXPECT_LT(timed.took, promptly);
  }
}

TEST(DescriptorWait, ANoteWithoutCtrlBreakEndsOnlyAWaitThatAsksForIt) {
  struct Case {
    const char* name;
    OnNote onNote;
    WaitEnd expected;
    Clock::duration atLeast;
  };
  constexpr auto deadline = 350ms;
  const Case cases[] = {
      {"waits on, looking at Ctrl-Break now and then", OnNote::WaitOn, WaitEnd::Deadline, deadline},
      {"ends with the note", OnNote::EndWait, WaitEnd::Note, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    PipeBreakWatch watch;
    watch.wakeWithoutBreak();  // readable all through the wait, never a break
    DescriptorWait wait(pipe.readFd, Readiness::Readable, &watch, c.onNote);
    const Timed timed = timedWait(wait, deadline);
    EXPECT_EQ(timed.end, c.expected);
    EXPECT_GE(timed.took, c.atLeast);
    EXPECT_LT(timed.took, c.atLeast + promptly);
    if (c.onNote == OnNote::WaitOn) {
      // Before the first poll, at the note, then every breakRecheck: about
      // five in all, where a wait that kept polling the note would spin.
      EXPECT_GE(watch.looks(), 3);
      EXPECT_LE(watch.looks(), 2 + deadline / DescriptorWait::breakRecheck + 1);
    }
  }
}

// ---- Signals -----------------------------------------------------------------

// A handler that counts the signals and, when asked, notes Ctrl-Break the
// way the program's SIGINT handler does, without a byte to wake a wait.
std::atomic<int> signalsTaken{0};
std::atomic<bool> handlerNotesBreak{false};
PipeBreakWatch* watchOfTheHandler = nullptr;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onTestSignal(int) {
  ++signalsTaken;
  if (handlerNotesBreak.load() && watchOfTheHandler != nullptr) {
    watchOfTheHandler->noteBreakQuietly();
  }
}

// Interrupts the thread that made it with SIGUSR1 every few milliseconds
// until the end of the scope, or for a second at most. No SA_RESTART, and
// poll is never restarted anyway: each signal during the poll is an EINTR.
class Interrupter {
 public:
  Interrupter() : target_(pthread_self()) {
    struct sigaction action {};
    action.sa_handler = onTestSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR1, &action, &old_);
    thread_ = std::thread([this] {
      for (int i = 0; i < 200 && !stop_.load(); ++i) {
        pthread_kill(target_, SIGUSR1);
        std::this_thread::sleep_for(5ms);
      }
    });
  }
  ~Interrupter() {
    stop_ = true;
    thread_.join();
    ::sigaction(SIGUSR1, &old_, nullptr);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

 private:
  pthread_t target_;
  struct sigaction old_ {};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(DescriptorWait, ASignalThatInterruptsTheWaitEndsNothingByItself) {
  struct Case {
    const char* name;
    bool handlerNotesBreak;
    Clock::duration deadlineIn;
    WaitEnd expected;
    Clock::duration atLeast;
  };
  const Case cases[] = {
      // A wait that started its time again at each signal would last as
      // long as the signals, a second.
      {"the wait goes on to its own deadline", false, 80ms, WaitEnd::Deadline, 80ms},
      {"the handler noted Ctrl-Break: found at once", true, generousDeadline, WaitEnd::Break, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    PipeBreakWatch watch;
    watchOfTheHandler = &watch;
    handlerNotesBreak = c.handlerNotesBreak;
    signalsTaken = 0;
    DescriptorWait wait(pipe.readFd, Readiness::Readable, &watch);
    Timed timed{};
    {
      Interrupter interrupter;
      timed = timedWait(wait, c.deadlineIn);
    }
    watchOfTheHandler = nullptr;
    EXPECT_EQ(timed.end, c.expected);
    EXPECT_GE(timed.took, c.atLeast);
    EXPECT_LT(timed.took, c.atLeast + 700ms);
    EXPECT_GE(signalsTaken.load(), 1);
  }
}

// ---- A poll that fails ----------------------------------------------------------

TEST(DescriptorWait, APollThatFailsSaysWhy) {
  // poll refuses more descriptors than the process may have open; with a
  // limit of none, the one waited on is one too many. No break watch: the
  // sanitizers' own checks of a call through it need a descriptor.
  Pipe pipe;
  DescriptorWait wait(pipe.readFd, Readiness::Readable, nullptr);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  const rlimit none{0, old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const WaitEnd end = wait.until(Clock::now() + generousDeadline);
  const int error = errno;
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(end, WaitEnd::Failed);
  EXPECT_EQ(error, EINVAL);
}

}  // namespace
}  // namespace quotaman
