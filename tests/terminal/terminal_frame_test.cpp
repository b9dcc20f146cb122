#include "terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/pc_screen.h"
#include "support/terminal_replay.h"
#include "terminal/cp437.h"

namespace quotaman {
namespace {

using testing::TerminalReplay;

constexpr std::string_view hide = "\x1b[?25l";
constexpr std::string_view show = "\x1b[?25h";

void write(PcScreen& screen, std::string_view text) {
  for (char c : text) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
}

// The ANSI colour codes of the PC colours, from the standard palettes of
// both: PC 0-7 black, blue, green, cyan, red, magenta, brown, light grey.
constexpr int pcToAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                        90, 94, 92, 96, 91, 95, 93, 97};
constexpr int pcToAnsiBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// The whole replayed terminal against the model: glyph, colours, blink,
// and the cursor.
void expectShows(const TerminalReplay& terminal, const PcScreen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      const TerminalReplay::Cell& shown = terminal.cell(row, column);
      ASSERT_EQ(shown.glyph, cp437CodePoint(cell.character)) << row << "," << column;
      ASSERT_EQ(shown.foreground, pcToAnsiForeground[foregroundOf(cell.attribute)])
          << row << "," << column;
      ASSERT_EQ(shown.background, pcToAnsiBackground[backgroundOf(cell.attribute)])
          << row << "," << column;
      ASSERT_EQ(shown.blink, blinksIn(cell.attribute)) << row << "," << column;
    }
  }
  EXPECT_EQ(terminal.cursorRow(), screen.cursorRow());
  EXPECT_EQ(terminal.cursorColumn(), screen.cursorColumn());
  EXPECT_TRUE(terminal.cursorVisible()) << "the cursor is visible at rest";
}

TEST(TerminalFrame, SgrOfEveryColourAndTheBlinkBit) {
  struct Case {
    const char* name;
    std::uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {"light grey on black is explicit", 0x07, "\x1b[0;37;40m"},
      {"black on black", 0x00, "\x1b[0;30;40m"},
      {"blue", 0x01, "\x1b[0;34;40m"},
      {"green", 0x02, "\x1b[0;32;40m"},
      {"cyan", 0x03, "\x1b[0;36;40m"},
      {"red", 0x04, "\x1b[0;31;40m"},
      {"magenta", 0x05, "\x1b[0;35;40m"},
      {"brown", 0x06, "\x1b[0;33;40m"},
      {"dark grey", 0x08, "\x1b[0;90;40m"},
      {"light blue", 0x09, "\x1b[0;94;40m"},
      {"light green", 0x0A, "\x1b[0;92;40m"},
      {"light cyan", 0x0B, "\x1b[0;96;40m"},
      {"light red", 0x0C, "\x1b[0;91;40m"},
      {"light magenta", 0x0D, "\x1b[0;95;40m"},
      {"yellow", 0x0E, "\x1b[0;93;40m"},
      {"bright white on blue (15 on 1)", 0x1F, "\x1b[0;97;44m"},
      {"on green", 0x20, "\x1b[0;30;42m"},
      {"red on cyan", 0x34, "\x1b[0;31;46m"},
      {"on red", 0x40, "\x1b[0;30;41m"},
      {"on magenta", 0x50, "\x1b[0;30;45m"},
      {"on brown", 0x60, "\x1b[0;30;43m"},
      {"black on light grey", 0x70, "\x1b[0;30;47m"},
      {"blinking light grey", 0x87, "\x1b[0;5;37;40m"},
      {"blinking yellow on blue", 0x9E, "\x1b[0;5;93;44m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sgrFor(c.attribute), c.sgr);
  }
}

TEST(TerminalFrame, FirstFrameClearsTheTerminalAndDrawsEveryCell) {
  PcScreen screen;
  TerminalFrame frame;
  const std::string bytes = frame.update(screen);
  EXPECT_EQ(bytes.substr(0, 14), std::string(hide) + "\x1b[0m\x1b[2J");
  // The first cell brings the cursor home and sets the colours; the last
  // one leaves it at the edge, so the cursor is placed again.
  EXPECT_EQ(bytes.substr(14, 17), "\x1b[1;1H\x1b[0;37;40m ");
  EXPECT_EQ(bytes.substr(bytes.size() - 12), "\x1b[1;1H" + std::string(show));

  TerminalReplay terminal;
  terminal.apply(bytes);
  EXPECT_EQ(terminal.glyphsWritten(), screenRows * screenColumns);
  expectShows(terminal, screen);
}

// Golden frames for the changes the console makes most: each case changes
// a screen that the terminal already shows, and lists the exact bytes.
TEST(TerminalFrame, LaterFramesSendOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(PcScreen&)> change;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](PcScreen&) {}, ""},
      {"one character at the cursor", [](PcScreen& s) { write(s, "A"); },
       std::string(hide) + "A" + std::string(show)},
      {"a new colour",
       [](PcScreen& s) {
         s.setAttribute(0x1F);
         write(s, "B");
       },
       std::string(hide) + "\x1b[0;97;44mB" + std::string(show)},
      {"the cursor alone", [](PcScreen& s) { s.endLine(); }, "\x1b[2;1H"},
      {"a blank over a blank", [](PcScreen& s) { write(s, " "); }, "\x1b[1;2H"},
      {"two places apart",
       [](PcScreen& s) {
         write(s, "ab");
         s.endLine();
         s.endLine();
         write(s, "c");
       },
       std::string(hide) + "ab\x1b[3;1Hc" + std::string(show)},
      {"column 80 and on", [](PcScreen& s) { write(s, std::string(79, ' ') + "XY"); },
       std::string(hide) + "\x1b[1;80HX\x1b[2;1HY" + std::string(show)},
      {"picture characters and controls as glyphs",
       [](PcScreen& s) { write(s, std::string("\xB0\x01\x1B\x0D\x00\xFF", 6)); },
       std::string(hide) + "░☺←♪ \u00A0" + std::string(show)},
      {"typed and rubbed out between frames",
       [](PcScreen& s) {
         write(s, "x");
         s.eraseBack();
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    TerminalFrame frame;
    TerminalReplay terminal;
    terminal.apply(frame.update(screen));

    c.change(screen);
    const std::string bytes = frame.update(screen);
    EXPECT_EQ(bytes, c.bytes);
    terminal.apply(bytes);
    expectShows(terminal, screen);
  }
}

// Whatever the program does to its screen, the terminal shows exactly the
// model after every frame, and each frame writes only the cells that
// changed. The screen is worked by a fixed-seed stream of the console's own
// operations.
TEST(TerminalFrame, ReplayedFramesAlwaysShowTheModel) {
  PcScreen screen;
  TerminalFrame frame;
  TerminalReplay terminal;
  terminal.apply(frame.update(screen));
  std::mt19937 random(1492);
  std::array<Cell, screenRows * screenColumns> before{};
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    for (int row = 1; row <= screenRows; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        before[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)] =
            screen.cell(row, column);
      }
    }
    switch (random() % 6) {
      case 0:
        screen.setAttribute(static_cast<std::uint8_t>(random()));
        break;
      case 1:
        for (int n = static_cast<int>(random() % 120); n > 0; --n) {
          screen.putCharacter(static_cast<std::uint8_t>(random()));
        }
        break;
      case 2:
        screen.endLine();
        break;
      case 3:
        screen.eraseBack();
        break;
      case 4:
        if (random() % 8 == 0) screen.clear();
        break;
      case 5:
        for (int n = static_cast<int>(random() % 30); n > 0; --n) screen.endLine();
        break;
    }
    int changed = 0;
    for (int row = 1; row <= screenRows; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        changed += screen.cell(row, column) !=
                   before[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)];
      }
    }
    terminal.resetCount();
    terminal.apply(frame.update(screen));
    ASSERT_EQ(terminal.glyphsWritten(), changed);
    expectShows(terminal, screen);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(TerminalFrame, InvalidatedFrameRedrawsEverything) {
  PcScreen screen;
  TerminalFrame frame;
  TerminalReplay stale;
  stale.apply(frame.update(screen));
  write(screen, "kept");
  frame.invalidate();

  // A terminal that lost its contents meanwhile gets them all back.
  TerminalReplay fresh;
  fresh.apply("\x1b[0;31;41m\x1b[2J");
  const std::string bytes = frame.update(screen);
  fresh.apply(bytes);
  EXPECT_EQ(fresh.glyphsWritten(), screenRows * screenColumns);
  expectShows(fresh, screen);
}

TEST(TerminalFrame, FinishLeavesTheCurrentColoursAndAVisibleCursor) {
  PcScreen screen;
  TerminalFrame frame;
  TerminalReplay terminal;
  terminal.apply(frame.update(screen));
  write(screen, "bye");
  screen.setAttribute(0x1E);  // set after the last character: nothing on screen shows it

  const std::string bytes = frame.finish(screen);
  EXPECT_EQ(bytes,
            std::string(hide) + "bye" + std::string(show) + "\x1b[0;93;44m" + std::string(show));
  terminal.apply(bytes);
  expectShows(terminal, screen);
  EXPECT_EQ(terminal.pen().foreground, 93);
  EXPECT_EQ(terminal.pen().background, 44);

  // Nothing cleared, nothing moved: a finish with no change adds only the rest state.
  EXPECT_EQ(frame.finish(screen), "\x1b[0;93;44m" + std::string(show));
}

TEST(TerminalFrame, TooSmallWindowGetsOneLineThenAFullRedraw) {
  struct Case {
    const char* name;
    int columns;
    int rows;
    std::string text;
  };
  const Case cases[] = {
      {"wide enough for the whole request", 79, 30,
       "Please make this window at least 80x25 to see QUOTAMAN (it is 79x30)."},
      {"too narrow for it", 40, 10, "Need 80x25, not 40x10"},
      {"cut to the width", 12, 3, "Need 80x25, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    TerminalFrame frame;
    frame.update(screen);
    EXPECT_EQ(frame.tooSmall(c.columns, c.rows),
              "\x1b[0m\x1b[2J\x1b[1;1H" + c.text + std::string(show));
    EXPECT_EQ(frame.update(screen).substr(0, 14), std::string(hide) + "\x1b[0m\x1b[2J");
  }
}

TEST(FramePacer, DrawsChangesBeforeWaitsAndAtMostOncePerIntervalDuringOutput) {
  struct Case {
    const char* name;
    std::uint64_t revision;
    DrawReason reason;
    std::int64_t nowMs;
    bool due;
  };
  // Each case starts from a frame of revision 5 drawn at 1000 ms.
  constexpr std::int64_t interval = FramePacer::outputIntervalMs;
  static_assert(interval >= 20 && interval <= 60, "a few tens of milliseconds");
  const Case cases[] = {
      {"output, nothing new", 5, DrawReason::Output, 2000, false},
      {"output within the interval", 6, DrawReason::Output, 1000 + interval - 1, false},
      {"output after the interval", 6, DrawReason::Output, 1000 + interval, true},
      {"wait at once", 6, DrawReason::Wait, 1001, true},
      {"wait with nothing new has nothing to draw", 5, DrawReason::Wait, 1001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer;
    EXPECT_TRUE(pacer.due(0, DrawReason::Output, 0)) << "the first frame is always due";
    pacer.drawn(5, 1000);
    EXPECT_EQ(pacer.due(c.revision, c.reason, c.nowMs), c.due);
    pacer.force();
    EXPECT_TRUE(pacer.due(c.revision, c.reason, c.nowMs)) << "forced";
  }
}

}  // namespace
}  // namespace quotaman
