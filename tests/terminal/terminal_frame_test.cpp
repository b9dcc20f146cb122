#include "terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/pc_screen.h"
#include "support/terminal_replay.h"
#include "terminal/terminal_glyphs.h"

namespace quotaman {
namespace {

using testing::TerminalReplay;

const std::string hide = "\x1b[?25l";
const std::string show = "\x1b[?25h";
// How every frame that takes the terminal over begins.
const std::string takeOver = hide + "\x1b(B\x0f\x1b[r\x1b[0m\x1b[2J";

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

// The glyph a terminal shows for a cell byte in frames built for it.
char32_t expectedGlyph(std::uint8_t character, FrameSettings settings) {
  if (settings.terminal == TerminalKind::AnsiBbs) {
    return cp437CodePoint(static_cast<std::uint8_t>(cp437TerminalBytes[character]));
  }
  if (settings.glyphs == GlyphWidth::Narrow) {
    return onlyCodePoint(narrowGlyph(character));
  }
  return cp437CodePoint(character);
}

// The replayed terminal against the model, as a terminal would show it
// (and tmux report it): every cell of the PC screen a glyph written in its
// colours (a blank left by a clear or a scroll is not one: tmux keeps it
// apart; ANSI.SYS erases in the whole attribute, so there it is one);
// nothing drawn or coloured beyond the PC screen; the cursor on the PC
// cursor and visible; no scroll region left behind.
::testing::AssertionResult shows(const TerminalReplay& terminal, const PcScreen& screen,
                                 FrameSettings settings = {}) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = 1; column <= terminal.columns(); ++column) {
      const TerminalReplay::Cell& shown = terminal.cell(row, column);
      const auto where = [&] {
        return " at " + std::to_string(row) + "," + std::to_string(column);
      };
      if (shown.foreign) {
        return ::testing::AssertionFailure() << "left as another program had it" << where();
      }
      if (row > screenRows || column > screenColumns) {
        if (!shown.erased || shown.background != 49) {
          return ::testing::AssertionFailure() << "touched beyond the PC screen" << where();
        }
        continue;
      }
      if (shown.erased && terminal.reading() != TerminalReplay::Reading::AnsiSys) {
        return ::testing::AssertionFailure() << "a blank not written" << where();
      }
      if (shown.lineDrawing) {
        return ::testing::AssertionFailure() << "drawn in the line-drawing set" << where();
      }
      const Cell& cell = screen.cell(row, column);
      if (shown.glyph != expectedGlyph(cell.character, settings) ||
          shown.foreground != pcToAnsiForeground[foregroundOf(cell.attribute)] ||
          shown.background != pcToAnsiBackground[backgroundOf(cell.attribute)] ||
          shown.blink != blinksIn(cell.attribute)) {
        return ::testing::AssertionFailure()
               << "glyph " << static_cast<std::uint32_t>(shown.glyph) << " in " << shown.foreground
               << "/" << shown.background << (shown.blink ? " blinking" : "") << " for character "
               << int{cell.character} << " in attribute " << int{cell.attribute} << where();
      }
    }
  }
  if (terminal.cursorRow() != screen.cursorRow() ||
      terminal.cursorColumn() != screen.cursorColumn() || terminal.atUncertainEdge()) {
    return ::testing::AssertionFailure()
           << "cursor at " << terminal.cursorRow() << "," << terminal.cursorColumn()
           << (terminal.atUncertainEdge() ? " (uncertain)" : "") << ", not at "
           << screen.cursorRow() << "," << screen.cursorColumn();
  }
  if (!terminal.cursorVisible()) {
    return ::testing::AssertionFailure() << "the cursor is hidden at rest";
  }
  if (!terminal.scrollRegionIsWholeScreen()) {
    return ::testing::AssertionFailure() << "a scroll region is left in effect";
  }
  if (terminal.pen().foreign || terminal.midSequence()) {
    return ::testing::AssertionFailure() << "the terminal is left in a state the program lost";
  }
  return ::testing::AssertionSuccess();
}

TEST(TerminalFrame, SgrOfEveryColorAndTheBlinkBit) {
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

// The first frame, and the first after the terminal was lost, takes over a
// terminal in whatever state another program left it: character set,
// scroll region, colours, every cell.
TEST(TerminalFrame, TakingOverSelectsAsciiClearsAndDrawsEveryCell) {
  struct Case {
    const char* name;
    std::function<void(TerminalReplay&)> leftBehind;
    std::function<void(TerminalFrame&)> before;
  };
  const std::vector<Case> cases = {
      {"at the start", [](TerminalReplay&) {}, [](TerminalFrame&) {}},
      {"line drawing as G0 (ESC ( 0)",
       [](TerminalReplay& t) { t.leaveInLineDrawing(TerminalReplay::LineDrawing::AsG0); },
       [](TerminalFrame&) {}},
      {"line drawing shifted out (ESC ) 0, SO)",
       [](TerminalReplay& t) { t.leaveInLineDrawing(TerminalReplay::LineDrawing::AsG1ShiftedOut); },
       [](TerminalFrame&) {}},
      {"on resuming, after another program", [](TerminalReplay&) {},
       [](TerminalFrame& f) {
         PcScreen other;
         write(other, "before the stop");
         f.update(other);
         f.invalidate();
       }},
      {"on resuming in line drawing",
       [](TerminalReplay& t) { t.leaveInLineDrawing(TerminalReplay::LineDrawing::AsG0); },
       [](TerminalFrame& f) {
         f.update(PcScreen{});
         f.invalidate();
       }},
      {"after a window too small",
       [](TerminalReplay& t) { t.leaveInLineDrawing(TerminalReplay::LineDrawing::AsG1ShiftedOut); },
       [](TerminalFrame& f) {
         f.update(PcScreen{});
         f.tooSmall(40, 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    screen.setAttribute(0x1E);
    write(screen, "Do you want color (Y or N) ?");
    screen.setAttribute(0x07);
    TerminalFrame frame;
    c.before(frame);
    TerminalReplay terminal;
    c.leftBehind(terminal);
    const std::string bytes = frame.update(screen);
    EXPECT_EQ(bytes.substr(0, takeOver.size()), takeOver);
    terminal.apply(bytes);
    EXPECT_TRUE(shows(terminal, screen));
  }

  // The bytes in full for a blank screen: the colours set once, every cell
  // written, CR LF from the edge of one row to the next, the cursor home.
  PcScreen blank;
  TerminalFrame frame;
  std::string rows(80, ' ');
  for (int row = 2; row <= screenRows; ++row) {
    rows += "\r\n" + std::string(80, ' ');
  }
  EXPECT_EQ(frame.update(blank), takeOver + "\x1b[37;40m" + rows + "\x1b[H" + show);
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
    // The request is text like any other: in ASCII, whatever set was in use.
    EXPECT_EQ(frame.tooSmall(c.columns, c.rows), "\x1b(B\x0f\x1b[0m\x1b[2J\x1b[H" + c.text + show);
    EXPECT_EQ(frame.update(screen).substr(0, takeOver.size()), takeOver);
  }
}

// Golden frames for each way of getting somewhere: each case draws a
// screen, changes it, and lists the exact bytes of the frame for the
// change, which the replay then checks. Each expectation is the shortest of
// the ways the header lists; the cursor starts on the PC cursor.
TEST(TerminalFrame, EachMoveIsTheShortestWayThere) {
  struct Case {
    const char* name;
    std::function<void(PcScreen&)> before;
    std::function<void(PcScreen&)> change;
    std::string bytes;
  };
  const auto nothing = [](PcScreen&) {};
  const auto text = [](std::string t) { return [t](PcScreen& s) { write(s, t); }; };
  const auto redraw = [](std::string t) {
    return [t](PcScreen& s) {
      s.clear();
      write(s, t);
    };
  };
  const std::vector<Case> cases = {
      {"nothing changed", nothing, nothing, ""},
      {"typed and rubbed out between frames", nothing,
       [](PcScreen& s) {
         write(s, "x");
         s.eraseBack();
       },
       ""},
      {"one character at the cursor", nothing, text("A"), hide + "A" + show},
      {"the cursor alone, to the next row: CR LF", nothing, [](PcScreen& s) { s.endLine(); },
       "\r\n"},
      {"the cursor alone, one column on: the cell written again", nothing, text(" "), " "},
      {"the cursor alone, a few columns on: CSI n C", nothing, text("       "), "\x1b[7C"},
      {"the cursor alone, far: an absolute move", nothing,
       [](PcScreen& s) {
         for (int n = 0; n < 19; ++n) s.endLine();
         write(s, std::string(39, ' '));
       },
       "\x1b[20;40H"},
      {"the cursor alone, column 1 far down: CSI r H", nothing,
       [](PcScreen& s) {
         for (int n = 0; n < 19; ++n) s.endLine();
       },
       "\x1b[20H"},
      {"back to column 1 of the row: CR", text("abc"), redraw("Xbc"), hide + "\rXbc" + show},
      {"one unchanged cell between two changes is written again", text("abcdefgh"),
       redraw("XbYdefgh"), hide + "\rXbY\x1b[5C" + show},
      {"a longer run of unchanged cells is skipped: CSI n C", text("abcdefghij"),
       redraw("Xbcdefghij"), hide + "\rX\x1b[9C" + show},
      {"to the row below: CR LF, the cells before it written again",
       [](PcScreen& s) {
         write(s, "abc");
         s.endLine();
         write(s, "def");
         s.endLine();
       },
       [](PcScreen& s) {
         s.clear();
         write(s, "abC");
         s.endLine();
         write(s, "deF");
         s.endLine();
       },
       hide + "\x1b[1;3HC\r\ndeF\r\n" + show},
      {"to a row further down: CR and LFs", text("a"),
       [](PcScreen& s) {
         s.clear();
         write(s, "b");
         s.endLine();
         s.endLine();
         write(s, "c");
       },
       hide + "\rb\r\n\nc" + show},
      {"blanks are written, never erased", text("hello world"), redraw("hello"),
       hide + "\r\x1b[6C     \r\x1b[5C" + show},
      {"only the foreground changes", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x0E);
         write(s, "Y");
       },
       hide + "\x1b[93mY" + show},
      {"only the background changes", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x17);
         write(s, "B");
       },
       hide + "\x1b[44mB" + show},
      {"blinking starts", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x87);
         write(s, "!");
       },
       hide + "\x1b[5m!" + show},
      {"blinking stops",
       [](PcScreen& s) {
         s.setAttribute(0x87);
         write(s, "!");
         s.setAttribute(0x07);
         write(s, " ");
       },
       [](PcScreen& s) {
         s.setAttribute(0x87);
         write(s, "?");
         s.setAttribute(0x07);
         write(s, "-");
       },
       hide + "\x1b[5m?\x1b[25m-" + show},
      {"blinking stops and both colours change: a reset is shorter", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x87);
         write(s, "!");
         s.setAttribute(0x1E);
         write(s, "?");
       },
       hide + "\x1b[5m!\x1b[0;93;44m?" + show},
      {"two colours on one row: the attribute is sent when it changes", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x1F);
         write(s, "ab");
         s.setAttribute(0x1E);
         write(s, "cd");
         s.setAttribute(0x1F);
         write(s, "e");
       },
       hide + "\x1b[97;44mab\x1b[93mcd\x1b[97me" + show},
      {"column 80, then only CR or an absolute move", nothing, text(std::string(79, ' ') + "XY"),
       hide + "\x1b[79CX\r\nY" + show},
      {"column 80 and the cursor left there", nothing, text(std::string(79, ' ') + "X"),
       hide + "\x1b[79CX\r\n" + show},
      {"picture characters and controls as glyphs", nothing,
       text(std::string("\xB0\x01\x1B\x0D\x00\xFF", 6)), hide + "░☺←♪ \u00A0" + show},
      // The Linux console would show the grey bright white after 93 alone.
      {"a bright foreground gives way to a normal one: 22 ends the bold", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x0E);
         write(s, "Y");
         s.setAttribute(0x07);
         write(s, "n");
       },
       hide + "\x1b[93mY\x1b[22;37mn" + show},
      {"bright and blinking give way to normal: a reset is shorter", nothing,
       [](PcScreen& s) {
         s.setAttribute(0x9E);
         write(s, "!");
         s.setAttribute(0x17);
         write(s, "?");
       },
       hide + "\x1b[5;93;44m!\x1b[0;37;44m?" + show},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    c.before(screen);
    TerminalFrame frame;
    TerminalReplay terminal;
    terminal.apply(frame.update(screen));
    ASSERT_TRUE(shows(terminal, screen));

    c.change(screen);
    const std::string bytes = frame.update(screen);
    EXPECT_EQ(bytes, c.bytes);
    terminal.apply(bytes);
    EXPECT_TRUE(shows(terminal, screen));
  }
}

// A line of text unlike the lines next to it, as lines of a report are.
std::string lineText(int line) {
  return std::string(30, static_cast<char>('A' + (line - 1) % 26)) + " " + std::to_string(line);
}

// Rows 1 to 24 filled with such lines, the cursor after the last.
void numberedLines(PcScreen& screen) {
  for (int line = 1; line <= windowRows; ++line) {
    if (line > 1) {
      screen.endLine();
    }
    write(screen, lineText(line));
  }
}

// Where the text window scrolled, the terminal scrolls it: rows 1 to 24 as
// the scroll region, LF at its bottom, the whole screen again, and then only
// what the scroll did not bring, the new rows written in full.
TEST(TerminalFrame, ScrolledRowsAreScrolledByTheTerminal) {
  struct Case {
    const char* name;
    std::function<void(PcScreen&)> before;
    std::function<void(PcScreen&)> change;
    std::string bytes;
  };
  // The terminal's own colours for the rows that come in (on a wider
  // terminal they run beyond column 80), the region, its bottom row.
  const std::string scroll = "\x1b[0m\x1b[1;24r\x1b[24H";
  const std::string whole = "\x1b[r";
  const std::string grey = "\x1b[37;40m";
  // Each new row written in full, 80 cells; the cursor then back after the
  // text of the last: CR and CSI n C.
  const auto newRow = [](int line) {
    const std::string text = lineText(line);
    return text + std::string(80 - text.size(), ' ');
  };
  const std::string back = "\r\x1b[" + std::to_string(lineText(25).size()) + "C";
  const std::vector<Case> cases = {
      {"one row", numberedLines,
       [](PcScreen& s) {
         s.endLine();
         write(s, lineText(25));
       },
       hide + scroll + "\n" + whole + "\x1b[24H" + grey + newRow(25) + back + show},
      {"three rows", numberedLines,
       [](PcScreen& s) {
         for (int line = 25; line <= 27; ++line) {
           s.endLine();
           write(s, lineText(line));
         }
       },
       hide + scroll + "\n\n\n" + whole + "\x1b[22H" + grey + newRow(25) + "\r\n" + newRow(26) +
           "\r\n" + newRow(27) + back + show},
      {"a scroll that saves nothing is not sent",
       [](PcScreen& s) {
         for (int n = 1; n < windowRows - 1; ++n) s.endLine();
         write(s, "a");
         s.endLine();
         write(s, "b");
       },
       [](PcScreen& s) {
         s.endLine();
         write(s, "c");
       },
       hide + "\x1b[22Ha\r\nb\r\nc" + show},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int columns : {80, 132}) {
      SCOPED_TRACE(columns);
      PcScreen screen;
      c.before(screen);
      TerminalFrame frame;
      // Taller than the PC screen too: the rows below 25 stay as they are.
      TerminalReplay terminal(columns, 30);
      terminal.apply(frame.update(screen));
      ASSERT_TRUE(shows(terminal, screen));

      c.change(screen);
      const std::string bytes = frame.update(screen);
      EXPECT_EQ(bytes, c.bytes);
      terminal.apply(bytes);
      EXPECT_TRUE(shows(terminal, screen));
    }
  }
}

// Most of a row that changed still shows what it showed: the frame finds
// each cell that differs wherever it stands, alone or in a run, at the
// edges of the stretches of cells compared together as well as within them,
// and writes only those cells.
TEST(TerminalFrame, EveryChangedCellOfARowIsFoundAndNoOther) {
  struct Case {
    const char* name;
    int first;   // the first column changed
    int length;  // how many columns from it
  };
  std::vector<Case> cases;
  for (int column = 1; column <= screenColumns; ++column) {
    cases.push_back({"one cell", column, 1});
  }
  for (const int edge : {8, 16, 24, 72, 79}) {
    cases.push_back({"a run over the edge of a stretch", edge, 2});
    cases.push_back({"a run from the start of a stretch", edge + 1, 1});
  }
  cases.push_back({"a run of a whole stretch", 9, 8});
  cases.push_back({"a run of three stretches and a bit", 5, 27});
  cases.push_back({"the end of the row", 73, 8});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from column " + std::to_string(c.first));
    PcScreen screen;
    for (int row = 1; row <= 3; ++row) {
      write(screen, std::string(screenColumns, static_cast<char>('a' + row)));
    }
    TerminalFrame frame;
    TerminalReplay terminal(screenColumns, screenRows);
    terminal.apply(frame.update(screen));
    ASSERT_TRUE(shows(terminal, screen));

    // Row 2 changes in its characters where asked; the cursor goes back to
    // where it stood.
    const int cursorRow = screen.cursorRow();
    for (int column = c.first; column < c.first + c.length; ++column) {
      while (screen.cursorRow() != 2 || screen.cursorColumn() != column) {
        screen.stepBack();
      }
      screen.putCharacter('Z');
    }
    while (screen.cursorRow() < cursorRow) {
      screen.endLine();
    }
    const std::string bytes = frame.update(screen);
    terminal.apply(bytes);
    EXPECT_TRUE(shows(terminal, screen));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'Z'), c.length);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'c'), 0) << "a cell that did not change";
  }
}

// Whatever the program does to its screen, the terminal shows exactly the
// model after every frame, on terminals of every size: exactly 80x25, or
// wider and taller. The screen is worked by a fixed-seed stream of the
// console's own operations, with now and then a stop that lets another
// program scribble on the terminal.
// Each stream is read as xterm, the Linux console and ANSI.SYS read it, the
// frames built for that terminal; and once more by xterm with the narrow
// stand-ins of the ambiguous glyphs. ANSI-BBS terminals are 80 columns
// wide.
void replayRandomStreams(TerminalReplay::Reading reading, FrameSettings settings) {
  struct Case {
    const char* name;
    int columns;
    int rows;
    unsigned seed;
  };
  const Case cases[] = {
      {"80x25", 80, 25, 1492},
      {"80x25 again", 80, 25, 1789},
      {"132x43", 132, 43, 1848},
      {"100x30", 100, 30, 1917},
  };
  const bool unicode = settings.terminal == TerminalKind::Unicode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int columns = unicode ? c.columns : screenColumns;
    PcScreen screen;
    TerminalFrame frame(settings);
    TerminalReplay terminal(columns, c.rows, reading);
    std::mt19937 random(c.seed);
    const auto pick = [&random](unsigned n) { return static_cast<int>(random() % n); };
    int scrolls = 0;
    int takeOvers = 0;
    int brightEnds = 0;
    for (int step = 0; step < 1500; ++step) {
      SCOPED_TRACE(step);
      // A few operations between frames, as output arrives between them.
      for (int operations = 1 + pick(4); operations > 0; --operations) {
        switch (pick(9)) {
          case 0:
            // Mostly the few attributes a screen uses, now and then any.
            screen.setAttribute(pick(4) == 0
                                    ? static_cast<std::uint8_t>(random())
                                    : std::array<std::uint8_t, 4>{0x07, 0x1E, 0x1F, 0x9E}[pick(4)]);
            break;
          case 1:
          case 2:
            for (int n = pick(40); n > 0; --n) {
              screen.putCharacter(
                  static_cast<std::uint8_t>(pick(6) == 0 ? random() : 'A' + pick(26)));
            }
            break;
          case 3:
            for (int n = pick(30); n > 0; --n) screen.putCharacter(' ');
            break;
          case 4:
            screen.endLine();
            break;
          case 5:
            for (int n = pick(8); n > 0; --n) screen.eraseBack();
            break;
          case 6:
            if (pick(10) == 0) screen.clear();
            break;
          case 7:
            for (int n = pick(30); n > 0; --n) screen.endLine();
            break;
          case 8:
            for (int n = pick(100); n > 0; --n) screen.stepBack();
            break;
        }
      }
      if (pick(150) == 0) {
        // Stopped and resumed, or resized: another program had the terminal.
        TerminalReplay scribbled(columns, c.rows, reading);
        const auto lineDrawing = pick(2) == 0 ? TerminalReplay::LineDrawing::AsG0
                                              : TerminalReplay::LineDrawing::AsG1ShiftedOut;
        if (unicode) {
          scribbled.leaveInLineDrawing(lineDrawing);
        }
        terminal = scribbled;
        frame.invalidate();
      }
      const std::string sent = pick(500) == 0 ? frame.finish(screen) : frame.update(screen);
      scrolls += sent.find("\x1b[1;24r") != std::string::npos;
      takeOvers += sent.find(unicode ? "\x1b(B" : "\x1b[2J") != std::string::npos;
      brightEnds += sent.find(unicode ? "22;" : "\x1b[0;") != std::string::npos;
      terminal.apply(sent);
      ASSERT_TRUE(shows(terminal, screen, settings));
    }
    // The stream must have tried what it is there to try.
    EXPECT_GE(scrolls, unicode ? 50 : 0);
    EXPECT_EQ(scrolls > 0, unicode) << "only a Unicode terminal scrolls";
    EXPECT_GE(takeOvers, 5);
    EXPECT_GE(brightEnds, 20) << "a bright colour left for a normal one";
  }
}

TEST(TerminalFrame, ReplayedFramesAlwaysShowTheModel) {
  replayRandomStreams(TerminalReplay::Reading::Xterm, {});
}

// Where 90-97 is bold plus the base colour, a normal colour after a bright
// one must not show bright.
TEST(TerminalFrame, ReplayedFramesShowTheModelOnTheLinuxConsole) {
  replayRandomStreams(TerminalReplay::Reading::LinuxConsole, {});
}

TEST(TerminalFrame, ReplayedAnsiBbsFramesShowTheModelThroughAnsiSys) {
  replayRandomStreams(TerminalReplay::Reading::AnsiSys,
                      {TerminalKind::AnsiBbs, GlyphWidth::Unicode});
}

TEST(TerminalFrame, ReplayedNarrowGlyphFramesShowTheStandIns) {
  replayRandomStreams(TerminalReplay::Reading::Xterm, {TerminalKind::Unicode, GlyphWidth::Narrow});
}

// An ANSI-BBS terminal gets CP437 bytes and ANSI.SYS's sequences alone:
// the bright colours as bold plus the base colour, a reset to end bold or
// blinking, the cursor moved by CUP and CUF, no control byte, nothing
// hidden, no scroll region, no character set; and the last cell erased.
TEST(TerminalFrame, AnsiBbsFramesSpeakAnsiSysInCp437) {
  const FrameSettings bbs{TerminalKind::AnsiBbs, GlyphWidth::Unicode};
  const std::string clearHome = "\x1b[0m\x1b[2J\x1b[H";

  // A blank screen in full: each row from column 1 by CUP, as after column
  // 80 the cursor may have wrapped or not; row 25's last cell by EL.
  {
    PcScreen blank;
    TerminalFrame frame(bbs);
    std::string bytes = clearHome + "\x1b[37;40m" + std::string(80, ' ');
    for (int row = 2; row < screenRows; ++row) {
      bytes += "\x1b[" + std::to_string(row) + "H" + std::string(80, ' ');
    }
    bytes += "\x1b[25H" + std::string(79, ' ') + "\x1b[K\x1b[H";
    EXPECT_EQ(frame.update(blank), bytes);
  }

  struct Case {
    const char* name;
    std::function<void(PcScreen&)> change;
    std::string bytes;
  };
  const auto text = [](std::string t) { return [t](PcScreen& s) { write(s, t); }; };
  const auto colours = [](std::vector<std::pair<std::uint8_t, std::string>> runs) {
    return [runs](PcScreen& s) {
      for (const auto& [attribute, t] : runs) {
        s.setAttribute(attribute);
        write(s, t);
      }
    };
  };
  const std::vector<Case> cases = {
      {"one character, no cursor hidden", text("A"), "A"},
      {"the next row by CUP, not CR LF", [](PcScreen& s) { s.endLine(); }, "\x1b[2H"},
      {"a few columns on: CUF", text("       "), "\x1b[7C"},
      {"a bright foreground: bold and the base colour", colours({{0x0E, "Y"}}), "\x1b[1;33mY"},
      {"bright to normal: a reset", colours({{0x0E, "Y"}, {0x07, "n"}}),
       "\x1b[1;33mY\x1b[0;37;40mn"},
      {"bright to bright: the base colour alone", colours({{0x0E, "Y"}, {0x0F, "W"}}),
       "\x1b[1;33mY\x1b[37mW"},
      {"blinking starts: 5", colours({{0x87, "!"}}), "\x1b[5m!"},
      {"blinking stops: a reset", colours({{0x87, "!"}, {0x07, "-"}}), "\x1b[5m!\x1b[0;37;40m-"},
      {"blinking bright yellow on blue: 5, 1, the base colour, the background",
       colours({{0x9E, "*"}}), "\x1b[5;1;33;44m*"},
      {"the control range by printable stand-ins, the rest as CP437 bytes",
       text(std::string("\x01\x07\x1B\x0D\x00\x7F\xB0\xDB\xC9\x82", 10)),
       "O\xF9<d ^\xB0\xDB\xC9\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    TerminalFrame frame(bbs);
    TerminalReplay terminal(80, 25, TerminalReplay::Reading::AnsiSys);
    terminal.apply(frame.update(screen));
    ASSERT_TRUE(shows(terminal, screen, bbs));

    c.change(screen);
    const std::string bytes = frame.update(screen);
    EXPECT_EQ(bytes, c.bytes);
    terminal.apply(bytes);
    EXPECT_TRUE(shows(terminal, screen, bbs));
  }

  // Rows 1 to 24 moving up are drawn again: there is no scroll region.
  {
    PcScreen screen;
    numberedLines(screen);
    TerminalFrame frame(bbs);
    TerminalReplay terminal(80, 25, TerminalReplay::Reading::AnsiSys);
    terminal.apply(frame.update(screen));
    screen.endLine();
    write(screen, lineText(25));
    const std::string bytes = frame.update(screen);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    terminal.apply(bytes);
    EXPECT_TRUE(shows(terminal, screen, bbs));
  }

  // The end, the request for a bigger window and the emergency restore.
  {
    PcScreen screen;
    TerminalFrame frame(bbs);
    TerminalReplay terminal(80, 25, TerminalReplay::Reading::AnsiSys);
    terminal.apply(frame.update(screen));
    screen.setAttribute(0x1E);
    EXPECT_EQ(frame.finish(screen), "\x1b[0;1;33;44m");
    EXPECT_EQ(frame.tooSmall(40, 10), clearHome + "Need 80x25, not 40x10");
    EXPECT_EQ(frame.update(screen).substr(0, clearHome.size()), clearHome);
    terminal.apply(emergencyRestoreFor(TerminalKind::AnsiBbs));
    EXPECT_FALSE(terminal.midSequence());
    EXPECT_EQ(terminal.pen().foreground, 39);
    EXPECT_EQ(emergencyRestoreFor(TerminalKind::Unicode), emergencyRestoreBytes);
  }
}

TEST(TerminalFrame, AnsiBbsSgrOfEveryKindOfAttribute) {
  struct Case {
    const char* name;
    std::uint8_t attribute;
    const char* sgr;
  };
  const Case cases[] = {
      {"light grey on black", 0x07, "\x1b[0;37;40m"},
      {"dark grey: bold black", 0x08, "\x1b[0;1;30;40m"},
      {"bright white on blue", 0x1F, "\x1b[0;1;37;44m"},
      {"red on cyan", 0x34, "\x1b[0;31;46m"},
      {"blinking light grey", 0x87, "\x1b[0;5;37;40m"},
      {"blinking yellow on blue", 0x9E, "\x1b[0;5;1;33;44m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sgrFor(c.attribute, TerminalKind::AnsiBbs), c.sgr);
  }
}

// With narrow glyphs the ambiguous ones go as their ASCII stand-ins, each
// one cell wide; the others, and every move, as ever.
TEST(TerminalFrame, NarrowGlyphsSendTheStandInsOfAmbiguousGlyphs) {
  const FrameSettings narrow{TerminalKind::Unicode, GlyphWidth::Narrow};
  PcScreen screen;
  TerminalFrame frame(narrow);
  TerminalReplay terminal;
  terminal.apply(frame.update(screen));
  write(screen, std::string("\xC9\xCD\xBB\xB0\xB1\xB2\x18\x19\x1A\x1B\x01\x82"
                            "A",
                            13));
  const std::string bytes = frame.update(screen);
  EXPECT_EQ(bytes, hide + "+=+░:#^v><☺eA" + show);
  terminal.apply(bytes);
  EXPECT_TRUE(shows(terminal, screen, narrow));
}

TEST(TerminalFrame, FinishLeavesTheCurrentColorsAndAVisibleCursor) {
  PcScreen screen;
  TerminalFrame frame;
  TerminalReplay terminal;
  write(screen, "x");
  terminal.apply(frame.update(screen));
  write(screen, "bye");
  screen.setAttribute(0x1E);  // set after the last character: nothing on screen shows it

  // The colours in full, whatever the pen was: the end owes nothing to it.
  const std::string bytes = frame.finish(screen);
  EXPECT_EQ(bytes, hide + "bye" + show + "\x1b[0;93;44m" + show);
  terminal.apply(bytes);
  EXPECT_TRUE(shows(terminal, screen));
  EXPECT_EQ(terminal.pen().foreground, 93);
  EXPECT_EQ(terminal.pen().background, 44);

  // Nothing cleared, nothing moved: a finish with no change adds only the rest state.
  EXPECT_EQ(frame.finish(screen), "\x1b[0;93;44m" + show);
}

// A frame cut short by a signal (the terminal took only part of it) may
// stop anywhere, inside the scroll region or a sequence; the emergency
// restore leaves the terminal fit for the shell wherever it stops: no
// region, its own colours, the cursor visible and where it was.
TEST(TerminalFrame, EmergencyRestoreAfterAFrameCutAnywhere) {
  PcScreen screen;
  numberedLines(screen);
  TerminalFrame frame;
  frame.update(screen);
  screen.setAttribute(0x1E);
  screen.endLine();
  write(screen, "line 25");
  const std::string bytes = frame.update(screen);
  ASSERT_NE(bytes.find("\x1b[1;24r"), std::string::npos) << "a frame that scrolls";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    TerminalReplay terminal(80, 30);
    terminal.apply(takeOver);
    terminal.apply(bytes.substr(0, cut));
    const TerminalReplay uncut = terminal;
    terminal.apply(emergencyRestoreBytes);
    EXPECT_TRUE(terminal.scrollRegionIsWholeScreen());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_FALSE(terminal.midSequence());
    EXPECT_FALSE(terminal.pen().foreign);
    EXPECT_EQ(terminal.pen().foreground, 39);
    EXPECT_EQ(terminal.pen().background, 49);
    if (!uncut.midSequence()) {
      EXPECT_EQ(terminal.cursorRow(), uncut.cursorRow());
      EXPECT_EQ(terminal.cursorColumn(), uncut.cursorColumn());
    }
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
