#include "terminal/posix_terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/pc_screen.h"
#include "terminal/pseudo_terminal.h"
#include "terminal/terminal_frame.h"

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

// The glyphs' width, measured where the terminal can be asked: with the
// first frame and again after each resume, never at a mere redraw; the
// probe's glyph at the top-left corner under the whole frame that follows
// in the same write, which never waits for the answer. An answer of two
// cells draws the screen again whole with the narrow stand-ins; an answer
// that keeps the width, or none, draws nothing more.
TEST(TerminalDisplay, MeasuresTheGlyphsWidthAtTheStartAndAfterEachResume) {
  const std::string probe = "\x1b[H\u2550\x1b[6n";
  const std::string wide = "\u2554\u2550\u2557";
  struct Frame {
    bool resume;                // noted before it; otherwise a redraw
    std::optional<int> answer;  // the column the terminal says, after the frame
    bool probed;
    bool drawnNarrow;  // the frame sent with the question: the box drawn by + = +
    bool narrow;       // after the answer
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"one cell: the PC's glyphs", {{false, 2, true, false, false}}},
      {"two cells: the narrow stand-ins", {{false, 3, true, false, true}}},
      {"no answer: one cell", {{false, std::nullopt, true, false, false}}},
      {"a redraw asks nothing again",
       {{false, 3, true, false, true}, {false, std::nullopt, false, true, true}}},
      {"a resume on a terminal that draws them narrow",
       {{false, 3, true, false, true}, {true, 2, true, true, false}}},
      {"a resume without an answer keeps the width",
       {{false, 3, true, false, true}, {true, std::nullopt, true, true, true}}},
      {"a second answer to one question changes nothing",
       {{false, 2, true, false, false}, {false, 3, false, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PseudoTerminal terminal;
    SignalNotes notes;
    TerminalDisplay display(terminal.slaveFd(), notes,
                            [] { ADD_FAILURE() << "the terminal is not gone"; });
    int asked = 0;
    display.measureGlyphWidth([&](int timeoutMs) {
      EXPECT_EQ(timeoutMs, 200);
      ++asked;
    });
    PcScreen screen;
    for (const std::uint8_t byte : {0xC9, 0xCD, 0xBB}) {  // ╔═╗
      screen.putCharacter(byte);
    }
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const Frame& frame = c.frames[i];
      asked = 0;
      if (i > 0) {
        frame.resume ? notes.noteResume() : notes.noteRedraw();
      }
      display.present(screen, DrawReason::Wait);
      const std::string out = terminal.output();
      EXPECT_EQ(asked, frame.probed ? 1 : 0);
      EXPECT_EQ(out.starts_with(probe), frame.probed) << out;
      EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "a whole frame: " << out;
      EXPECT_NE(out.find(frame.drawnNarrow ? "+=+" : wide), std::string::npos) << out;
      if (frame.answer) {
        display.glyphColumnAnswered(*frame.answer);
      }
      const std::string redrawn = terminal.output();
      if (frame.narrow != frame.drawnNarrow) {
        EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos) << "drawn again whole: " << redrawn;
        EXPECT_NE(redrawn.find(frame.narrow ? "+=+" : wide), std::string::npos) << redrawn;
        EXPECT_EQ(redrawn.find("\x1b[6n"), std::string::npos) << "asked again: " << redrawn;
      } else {
        EXPECT_EQ(redrawn, "") << "drawn again for an answer that changes nothing";
      }
      EXPECT_EQ(display.frameSettings().glyphs,
                frame.narrow ? GlyphWidth::Narrow : GlyphWidth::Unicode);
    }
  }
}

// A display whose terminal cannot be asked (an ANSI-BBS one, a terminal that
// is not standard input) never sends the question.
TEST(TerminalDisplay, AsksNothingUnlessTold) {
  testing::PseudoTerminal terminal;
  SignalNotes notes;
  TerminalDisplay display(
      terminal.slaveFd(), notes, [] { ADD_FAILURE() << "the terminal is not gone"; }, {},
      FrameSettings{TerminalKind::AnsiBbs, GlyphWidth::Unicode});
  PcScreen screen;
  screen.putCharacter(0xCD);
  display.present(screen, DrawReason::Wait);
  notes.noteResume();
  display.present(screen, DrawReason::Wait);
  const std::string out = terminal.output();
  EXPECT_EQ(out.find("\x1b[6n"), std::string::npos) << out;
  EXPECT_NE(out.find("\xCD"), std::string::npos) << "the CP437 byte itself: " << out;
}

// Everything a pipe standing for the terminal holds now.
std::string drained(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The bell comes after the frame of the screen it was rung with, never
// before it or inside it: a frame held back during continuous output is
// drawn first, and a screen already drawn gets the bell alone.
TEST(TerminalDisplay, TheBellRingsInOrderWithTheFrames) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  SignalNotes notes;
  TerminalDisplay display(fds[1], notes, [] { ADD_FAILURE() << "the terminal is not gone"; });
  TerminalFrame frames;
  PcScreen screen;
  screen.putCharacter('A');
  display.present(screen, DrawReason::Wait);
  const std::string first = frames.update(screen);
  screen.putCharacter('B');
  display.present(screen, DrawReason::Output);  // may wait for the next frame's time
  display.ringBell();
  const std::string second = frames.update(screen);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(drained(fds[0]), first + second + std::string(bellBytes));

  display.ringBell();
  EXPECT_EQ(drained(fds[0]), std::string(bellBytes)) << "the screen is drawn already";
  ::close(fds[0]);
  ::close(fds[1]);
}

// A frame drawn before a key that is typed already is held and goes out
// with the frames after it: the terminal gets the same bytes in the same
// order, only in fewer writes; nothing is held over a frame before a real
// wait, the bell, the end, past the room for held frames, or past the
// interval of frames; and a terminal that must be drawn again whole gets
// none of what was held, only the whole frame.
TEST(TerminalDisplay, FramesBeforeKeysTypedAheadGoOutWithTheFramesAfterThem) {
  struct Step {
    enum class Kind { TypedAhead, Wait, Bell, Redraw, Send, Finish } kind;
    bool outputNow;  // whether the terminal has got everything after it
  };
  using K = Step::Kind;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"held until a frame before a real wait",
       {{K::TypedAhead, false}, {K::TypedAhead, false}, {K::Wait, true}}},
      {"held until the bell", {{K::TypedAhead, false}, {K::Bell, true}}},
      {"held until the end", {{K::TypedAhead, false}, {K::TypedAhead, false}, {K::Finish, true}}},
      {"held until sent", {{K::TypedAhead, false}, {K::Send, true}, {K::TypedAhead, false}}},
      {"dropped for a whole frame",
       {{K::TypedAhead, false}, {K::Redraw, false}, {K::Wait, true}, {K::TypedAhead, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    SignalNotes notes;
    TerminalDisplay display(fds[1], notes, [] { ADD_FAILURE() << "the terminal is not gone"; });
    TerminalFrame frames;
    PcScreen screen;
    display.present(screen, DrawReason::Wait);
    std::string expected = frames.update(screen);
    EXPECT_EQ(drained(fds[0]), expected) << "the first frame at once";
    expected.clear();
    std::string got;
    char next = 'A';
    for (const Step& step : c.steps) {
      screen.putCharacter(static_cast<std::uint8_t>(next++));
      switch (step.kind) {
        case K::TypedAhead:
          display.keyTypedAhead();
          display.present(screen, DrawReason::Wait);
          expected += frames.update(screen);
          break;
        case K::Wait:
          display.present(screen, DrawReason::Wait);
          expected += frames.update(screen);
          break;
        case K::Bell:
          display.ringBell();
          expected += frames.update(screen) + std::string(bellBytes);
          break;
        case K::Redraw:
          // What was held is not sent: the next frame takes the terminal
          // over and draws every cell.
          notes.noteRedraw();
          expected.clear();
          frames.invalidate();
          break;
        case K::Send:
          display.sendHeldFrames();
          break;
        case K::Finish:
          display.finish(screen);
          expected += frames.finish(screen);
          break;
      }
      got += drained(fds[0]);
      if (step.outputNow) {
        EXPECT_EQ(got, expected);
        got.clear();
        expected.clear();
      } else if (step.kind != K::Redraw) {
        EXPECT_EQ(got, "") << "held";
      }
    }
    ::close(fds[0]);
    ::close(fds[1]);
  }

  // Frames typed ahead for a long while go out as their room fills, all of
  // them, in order; the question of the glyphs' width is never held.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
  SignalNotes notes;
  TerminalDisplay display(fds[1], notes, [] { ADD_FAILURE() << "the terminal is not gone"; });
  int asked = 0;
  display.measureGlyphWidth([&](int) { ++asked; });
  TerminalFrame frames;
  PcScreen screen;
  display.keyTypedAhead();
  display.present(screen, DrawReason::Wait);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(drained(fds[0]), glyphWidthProbe() + frames.update(screen));
  std::string expected;
  std::string got;
  int writesSeen = 0;
  for (int row = 0; row < 200; ++row) {
    screen.putText(std::string(40, static_cast<char>('a' + row % 26)));
    display.keyTypedAhead();
    display.present(screen, DrawReason::Wait);
    expected += frames.update(screen);
    const std::string now = drained(fds[0]);
    writesSeen += !now.empty();
    got += now;
    EXPECT_LE(expected.size() - got.size(), TerminalDisplay::heldFrameBytes);
  }
  EXPECT_GE(writesSeen, 1) << "held past their room";
  display.finish(screen);
  expected += frames.finish(screen);
  got += drained(fds[0]);
  EXPECT_EQ(got, expected);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace quotaman
