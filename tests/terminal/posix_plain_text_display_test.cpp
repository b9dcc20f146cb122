// The plain-text display on real descriptors: the text reaches a file as
// rows leave the screen, an output that fails ends the run once and is kept
// for the session to say, and Ctrl-Break ends a wait on a full pipe.
#include "terminal/posix_plain_text_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/scratch_files.h"
#include "terminal/posix_signal_notes.h"

namespace quotaman {
namespace {

void line(PcScreen& screen, const std::string& text) {
  for (const char c : text) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
  screen.endLine();
}

std::optional<int> failureOf(PlainTextDisplay& display, const PcScreen& screen) {
  try {
    display.present(screen, DrawReason::Output);
  } catch (const TextOutputFailure& failure) {
    return failure.errorNumber;
  }
  return std::nullopt;
}

TEST(PlainTextDisplay, WritesTheRowsToTheFileAsTheyLeaveTheScreen) {
  testing::TempDir dir;
  const std::string path = dir.file("screens.txt");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  SignalNotes notes;
  PlainTextDisplay display(fd, notes);
  PcScreen screen;
  screen.setAttribute(0x1E);
  line(screen, "first screen \xC9\xCD\xBB");
  display.present(screen, DrawReason::Output);
  EXPECT_EQ(testing::readFile(path), "") << "nothing has left the screen yet";
  screen.clear();
  display.present(screen, DrawReason::Output);
  EXPECT_EQ(testing::readFile(path), "first screen \u2554\u2550\u2557\n");
  line(screen, "second screen");
  display.finish(screen);
  EXPECT_EQ(testing::readFile(path), "first screen \u2554\u2550\u2557\nsecond screen\n");
  EXPECT_EQ(display.failureErrno(), 0);
  ::close(fd);
}

TEST(PlainTextDisplay, AFailedOutputEndsTheRunOnceAndIsKept) {
  struct Case {
    const char* name;
    int errorNumber;
    std::function<int()> open;
  };
  const Case cases[] = {
      {"a full device", ENOSPC, [] { return ::open("/dev/full", O_WRONLY); }},
      {"a closed descriptor", EBADF,
       [] {
         const int fd = ::open("/dev/null", O_WRONLY);
         ::close(fd);
         return fd;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignalNotes notes;  // first, so that its pipe takes no number closed below
    const int fd = c.open();
    ASSERT_GE(fd, 0);
    PlainTextDisplay display(fd, notes);
    PcScreen screen;
    line(screen, "a line");
    EXPECT_EQ(failureOf(display, screen), std::nullopt) << "nothing written yet";
    screen.clear();
    EXPECT_EQ(failureOf(display, screen), c.errorNumber);
    EXPECT_EQ(display.failureErrno(), c.errorNumber);
    line(screen, "more");
    screen.clear();
    EXPECT_EQ(failureOf(display, screen), c.errorNumber) << "still failed, nothing written";
    display.finish(screen);  // does not throw
    EXPECT_EQ(display.failureErrno(), c.errorNumber);
    if (c.errorNumber != EBADF) {
      ::close(fd);
    }
  }
}

TEST(PlainTextDisplay, CtrlBreakEndsAWaitOnAPipeNobodyReads) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Filled to the brim, then back to blocking writes, as a pipe to a
  // reader that has stopped reading.
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (::write(fds[1], block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);

  SignalNotes notes;
  PlainTextDisplay display(fds[1], notes);
  PcScreen screen;
  line(screen, "a line that cannot go");
  display.present(screen, DrawReason::Output);
  notes.noteBreak();
  screen.clear();
  // A display that waited on would be ended by the alarm, failing the test
  // instead of hanging it.
  alarm(10);
  EXPECT_EQ(failureOf(display, screen), std::nullopt) << "dropped, not failed, and no wait";
  display.finish(screen);
  alarm(0);
  EXPECT_EQ(display.failureErrno(), 0);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quotaman
