#include "terminal/posix_terminal_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/key_print.h"
#include "terminal/posix_signal_notes.h"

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
      TerminalKeyboard::Hooks{[this] { ++wakes_; }, [this] { ++terminalGone_; }}};
};

TEST_F(PipeKeyboard, KeysComeInOrderAndTheEndOfInputActsAsBreak) {
  type("ab\x1b[D\r\n");
  type("c\r");
  endInput();
  EXPECT_EQ(waitKeys(7),
            (std::vector<Key>{chr('a'), chr('b'), left, enter, chr('c'), enter, breakKey}));
  EXPECT_EQ(keyboard_.waitKey(), breakKey) << "every later wait too";
  EXPECT_FALSE(keyboard_.breakPending()) << "the end of input is no Ctrl-Break for output";
  EXPECT_EQ(terminalGone_, 0) << "a file that ends is no lost terminal";
}

TEST_F(PipeKeyboard, EscAtTheEndOfInputIsTheEscKey) {
  type("x\x1b");
  endInput();
  EXPECT_EQ(waitKeys(3), (std::vector<Key>{chr('x'), escape, breakKey}));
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
  EXPECT_EQ(waitKeys(2), (std::vector<Key>{chr('z'), breakKey}));
}

}  // namespace
}  // namespace quotaman
