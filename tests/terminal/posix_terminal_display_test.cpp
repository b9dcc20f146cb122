#include "terminal/posix_terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/pc_screen.h"

namespace quotaman {
namespace {

// An output that another program set non-blocking and that takes nothing
// more (a terminal whose emulator stopped reading; a pipe stands in for it,
// since a pseudo-terminal's kernel buffers make room again by themselves):
// the wait for room ends at Ctrl-Break, so that the program can end instead
// of hanging on its screen.
TEST(TerminalDisplay, CtrlBreakEndsAWaitOnAnOutputThatTakesNothing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int fd = fds[1];
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }

  SignalNotes notes;
  // A resize noted first leaves the self-pipe readable without a break:
  // the wait must neither spin on it nor miss the break after it.
  notes.noteRedraw();
  TerminalDisplay display(fd, notes, [] { ADD_FAILURE() << "the terminal is not gone"; });
  PcScreen screen;
  for (const char c : std::string("a screen the terminal cannot take")) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
  std::thread ctrlBreak([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    notes.noteBreak();
  });
  // A display that waited on would be ended by the alarm, failing the test
  // instead of hanging it.
  alarm(10);
  const auto start = std::chrono::steady_clock::now();
  display.present(screen, DrawReason::Wait);
  const auto waited = std::chrono::steady_clock::now() - start;
  display.finish(screen);
  alarm(0);
  ctrlBreak.join();
  EXPECT_GE(waited, std::chrono::milliseconds(150)) << "it waited for room until the break";
  EXPECT_LT(waited, std::chrono::seconds(2)) << "the break ended the wait";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quotaman
