/*
 * Drives PcScreen through writing, scrolling, clearing and erasing, then reads back its cells,
 * cursor and counters. Tests that need a screen build fresh ones, so no state passes between them.
 * Text goes in one byte at a time through write(), which makes putCharacter the reference that
 * putText is held to. Rows and columns count from 1, and row 25 lies below the area that scrolls.
 */
#include "console/pc_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::rowText;

// The cast turns a char above 127 into 128 to 255 instead of a negative number where char is
// signed.
void write(PcScreen& screen, const std::string& text) {
  for (char c : text) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
}

TEST(PcScreen, WritingIntoColumn80MovesStraightToTheNextRow) {
  PcScreen screen;
  // 79 characters fill columns 1 to 79 and leave the cursor waiting on column 80, so the 80th
  // character alone causes the move to row 2.
  write(screen, std::string(79, 'a'));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 80);
  screen.putCharacter('b');
  EXPECT_EQ(screen.cursorRow(), 2);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cell(1, 80).character, 'b');
}

TEST(PcScreen, ScrollingMovesRows2To24UpAndLeavesRow25Alone) {
  PcScreen screen;
  screen.setAttribute(0x1F);
  screen.clear();  // row 25 blank in 0x1F
  // From here on 0x1F in a cell can only stem from the clear, which lets the last check tell an
  // untouched row 25 from a rewritten one.
  screen.setAttribute(0x1E);
  for (int row = 1; row <= 24; ++row) {
    write(screen, "row " + std::to_string(row));
    // Row 24 gets no line end here, or the screen would scroll inside the loop and once more
    // below.
    if (row < 24) screen.endLine();
  }
  screen.endLine();  // from row 24: scroll
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(rowText(screen, 1), "row 2");
  EXPECT_EQ(rowText(screen, 23), "row 24");
  EXPECT_EQ(rowText(screen, 24), "");
  EXPECT_EQ(screen.cell(24, 1).attribute, 0x1E) << "the new row takes the current attribute";
  EXPECT_EQ(rowText(screen, 25), "");
  EXPECT_EQ(screen.cell(25, 1).attribute, 0x1F) << "row 25 keeps what the last clear left";
}

// A text written at once leaves the screen exactly as the same characters
// written one by one: cells, cursor, report marks, scrolls and revision.
TEST(PcScreen, TextAtOnceEqualsItsCharactersOneByOne) {
  struct Case {
    const char* name;
    int startRow;
    int startColumn;
    std::size_t length;
    ScreenText text;
  };
  const Case cases[] = {
      {"within a row", 3, 10, 12, ScreenText::Report},
      {"ending in column 80", 5, 71, 10, ScreenText::Report},
      {"one short of column 80", 5, 71, 9, ScreenText::Dialog},
      {"across rows", 7, 60, 150, ScreenText::Report},
      {"filling row 24 scrolls", 24, 75, 6, ScreenText::Report},
      {"past row 24 again and again", 23, 1, 400, ScreenText::Report},
      {"on row 25", 25, 70, 30, ScreenText::Dialog},
      {"empty", 4, 4, 0, ScreenText::Report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen one;
    PcScreen whole;
    for (PcScreen* screen : {&one, &whole}) {
      screen->setAttribute(0x1e);
      screen->clear();
      for (int row = 1; row < c.startRow; ++row) {
        screen->endLine();
      }
      // One dot fewer than the start column puts the cursor on it: 70 dots for column 71.
      write(*screen, std::string(static_cast<std::size_t>(c.startColumn - 1), '.'));
      screen->setText(c.text);
      // Differs from the 0x1e of the setup, so a cell that putText skips or writes too many shows
      // in the comparison even where the characters agree.
      screen->setAttribute(0x4f);
    }
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) {
      // The letters repeat every 26 and a row holds 80 = 3 x 26 + 2, so text shifted by a column
      // or a whole row does not match by chance.
      text += static_cast<char>('A' + i % 26);
    }
    write(one, text);
    whole.putText(text);
    EXPECT_EQ(whole.cursorRow(), one.cursorRow());
    EXPECT_EQ(whole.cursorColumn(), one.cursorColumn());
    EXPECT_EQ(whole.revision(), one.revision());
    EXPECT_EQ(whole.scrolls(), one.scrolls());
    for (int row = 1; row <= screenRows; ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(whole.holdsReport(row), one.holdsReport(row));
      for (int column = 1; column <= screenColumns; ++column) {
        ASSERT_EQ(whole.cell(row, column), one.cell(row, column)) << column;
      }
    }
  }
}

TEST(PcScreen, ClearBlanksEveryRowInTheCurrentAttributeAndHomesTheCursor) {
  PcScreen screen;
  write(screen, "hello");
  screen.setAttribute(31);
  screen.clear();
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      // The extra parentheses keep the macro from splitting its arguments at the comma inside the
      // braces.
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 31})) << row << "," << column;
    }
  }
}

TEST(PcScreen, EraseBackCrossesRowsAndStopsAtTheCorner) {
  PcScreen screen;
  write(screen, std::string(80, 'x'));  // cursor now at row 2, column 1
  screen.eraseBack();
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 80);
  EXPECT_EQ(screen.cell(1, 80).character, ' ');
  PcScreen corner;
  corner.eraseBack();
  EXPECT_EQ(corner.cursorRow(), 1);
  EXPECT_EQ(corner.cursorColumn(), 1);
}

TEST(PcScreen, AttributeBitsSplitIntoForegroundBackgroundAndBlink) {
  // 0x9E is 1001 1110 in binary: the top bit is blink, the next three (001) give background 1, and
  // the low four (1110) give foreground 14.
  EXPECT_EQ(foregroundOf(0x9E), 14);
  EXPECT_EQ(backgroundOf(0x9E), 1);
  EXPECT_TRUE(blinksIn(0x9E));
  EXPECT_FALSE(blinksIn(0x1E));
}

}  // namespace
}  // namespace quotaman
