/*
 * Checks how the program deals with what it inherits from whatever started it: descriptors 0 to 2
 * that may be closed, and the action and mask of SIGPIPE. The descriptor cases run in a child
 * process, so that the test keeps its own streams; the child sends a StreamReport as raw bytes
 * through a pipe, and the parent compares it with the list of descriptors closed. The signal cases
 * change the test process itself, so its action and mask are saved first and put back at the end.
 */
#include "terminal/posix_standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/child_process.h"

namespace quotaman {
namespace {

using testing::ChildProcess;
using testing::describeWaitStatus;

// What the child found after the fix-up, sent back through a pipe.
struct StreamReport {
  bool returned[3] = {};  // the fix-up's answer: absent at the start
  bool valid[3] = {};
  bool onDevNull[3] = {};
  bool unchanged[3] = {};  // still the pipe it was before
  int accessMode[3] = {};
  bool nothingElseOpen = false;  // the lowest free descriptor above 2 as before
};

constexpr int reportFd = 20;  // far above what the child opens, as is the one after it

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// F_DUPFD gives the lowest free number from 3 up, so the probe cannot land in a closed slot 0 to
// 2. It is closed at once to leave the table as found; reportFd must be open. If 3 was free before
// and the fix-up left a descriptor there, the second probe would give 4.
int lowestFreeAbove2() {
  const int probe = fcntl(reportFd, F_DUPFD, 3);
  close(probe);
  return probe;
}

// In the child: 0 a pipe (its writing end kept open), 1 and 2 a file in
// memory, so that none is /dev/null and whatever is written there goes
// somewhere; then the ones of the case closed, the fix-up and a look at
// each descriptor.
int fixUpAndReport(const std::vector<int>& closed) {
  int input[2];
  // Each step that fails returns its own code, 99 to 103, so the exit status the parent prints
  // tells which one it was.
  if (pipe(input) != 0 || dup2(input[0], 0) != 0 || dup2(input[1], reportFd + 1) < 0) return 100;
  close(input[0]);
  close(input[1]);
  const int file = memfd_create("output", 0);
  if (file < 0 || dup2(file, 1) != 1 || dup2(file, 2) != 2) return 101;
  close(file);
  struct stat before[3];
  // Taken before the closing, while all three can still be looked up.
  for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
  for (int fd : closed) close(fd);
  const int freeBefore = lowestFreeAbove2();

  const StandardStreams found = openAbsentStandardStreams();
  if (found.openErrno != 0) return 102;

  StreamReport report;
  report.returned[0] = found.inputWasAbsent;
  report.returned[1] = found.outputWasAbsent;
  report.returned[2] = found.errorWasAbsent;
  struct stat devNull {};
  stat("/dev/null", &devNull);
  for (int fd = 0; fd <= 2; ++fd) {
    const int flags = fcntl(fd, F_GETFL);
    report.valid[fd] = flags != -1;
    // If F_GETFL failed, flags is -1 and the mask leaves O_ACCMODE itself, which is neither
    // O_RDONLY nor O_WRONLY.
    report.accessMode[fd] = flags & O_ACCMODE;
    struct stat now {};
    // A descriptor still closed keeps false for both answers.
    if (fstat(fd, &now) == 0) {
      report.onDevNull[fd] = sameFile(now, devNull);
      report.unchanged[fd] = sameFile(now, before[fd]);
    }
  }
  report.nothingElseOpen = lowestFreeAbove2() == freeBefore;
  return write(reportFd, &report, sizeof report) == sizeof report ? 0 : 103;
}

TEST(StandardStreams, AbsentOnesAreOpenedOnDevNullAndTheOthersLeftAlone) {
  struct Case {
    const char* name;
    std::vector<int> closed;
  };
  const std::vector<Case> cases = {
      {"all three open", {}},
      {"input closed", {0}},
      {"output closed", {1}},
      {"error closed", {2}},
      {"input and output closed", {0, 1}},
      {"output and error closed", {1, 2}},
      {"all three closed", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ChildProcess child([&] {
      close(fds[0]);
      // Moved up to 20 so that the low numbers are free for the pipe and file set up next.
      if (dup2(fds[1], reportFd) != reportFd) return 99;
      close(fds[1]);
      return fixUpAndReport(c.closed);
    });
    // With the parent's copy closed, a child that exits without reporting gives the read an end of
    // file instead of blocking it.
    close(fds[1]);
    StreamReport report;
    const ssize_t got = read(fds[0], &report, sizeof report);
    close(fds[0]);
    const auto status = child.wait();
    ASSERT_TRUE(status.has_value()) << "the child hung";
    ASSERT_EQ(describeWaitStatus(*status), "exit 0");
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));

    for (int fd = 0; fd <= 2; ++fd) {
      SCOPED_TRACE("descriptor " + std::to_string(fd));
      const bool wasClosed = std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end();
      EXPECT_EQ(report.returned[fd], wasClosed) << "reported absent";
      EXPECT_TRUE(report.valid[fd]) << "valid after the fix-up";
      EXPECT_EQ(report.onDevNull[fd], wasClosed) << "on /dev/null";
      EXPECT_EQ(report.unchanged[fd], !wasClosed) << "an open one is left as it was";
      if (wasClosed) {
        // With 0 and 1 closed, 0 must come back read-only and 1 write-only.
        EXPECT_EQ(report.accessMode[fd], fd == 0 ? O_RDONLY : O_WRONLY) << "read or written";
      }
    }
    EXPECT_TRUE(report.nothingElseOpen) << "no other descriptor left open";
  }
}

void noteSignal(int) {}

TEST(PosixStandardStreams, SigpipeEndsTheProgramOnlyAsItEndsAFilter) {
  struct Case {
    const char* name;
    void (*handler)(int);
    bool blocked;
    bool ends;
  };
  // Only the default action with the signal unblocked ends the program; each other case changes
  // one of the two.
  const Case cases[] = {
      {"the default action", SIG_DFL, false, true},
      {"ignored by the parent", SIG_IGN, false, false},
      {"blocked by the parent", SIG_DFL, true, false},
      {"a handler of its own", noteSignal, false, false},
  };
  struct sigaction saved {};
  sigset_t savedMask;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &saved), 0);
  // With a null set nothing changes; the call only fetches the mask.
  ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &savedMask), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct sigaction action {};
    action.sa_handler = c.handler;
    ASSERT_EQ(sigaction(SIGPIPE, &action, nullptr), 0);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    // Unblocking is explicit because the mask carries over: the last case would otherwise still
    // have SIGPIPE blocked from the one before.
    ASSERT_EQ(sigprocmask(c.blocked ? SIG_BLOCK : SIG_UNBLOCK, &pipeOnly, nullptr), 0);
    EXPECT_EQ(pipeSignalEnds(), c.ends);
  }
  sigaction(SIGPIPE, &saved, nullptr);
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
}

}  // namespace
}  // namespace quotaman
