/*
 * Drives PcScreen objects through writing, line ends, clears and erasures, then reads back the
 * cursor and cells, counting rows and columns from 1. A screen carries its cursor and current
 * attribute from call to call, so the order of calls decides the result. The last test needs no
 * screen and checks how an attribute byte splits.
 */
#include "console/pc_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::rowText;

void write(PcScreen& screen, const std::string& text) {
  for (char c : text) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
}

TEST(PcScreen, WritingIntoColumn80MovesStraightToTheNextRow) {
  PcScreen screen;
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
  // Two attributes tell the blanks apart: 0x1F marks what clear left, 0x1E what the scroll filled
  // in.
  screen.setAttribute(0x1F);
  screen.clear();  // row 25 blank in 0x1F
  screen.setAttribute(0x1E);
  for (int row = 1; row <= 24; ++row) {
    write(screen, "row " + std::to_string(row));
    // Row 24 gets no line end here, because that would scroll before the loop is done.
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

TEST(PcScreen, ClearBlanksEveryRowInTheCurrentAttributeAndHomesTheCursor) {
  PcScreen screen;
  write(screen, "hello");
  screen.setAttribute(31);
  screen.clear();
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 31})) << row << "," << column;
    }
  }
}

TEST(PcScreen, EraseBackCrossesRowsAndStopsAtTheCorner) {
  PcScreen screen;
  // The 80th character already moves the cursor down, so eraseBack must step back over the row
  // edge to blank it.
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

// 0x9E is 1001 1110 in binary: the low four bits give 14, the next three give 1, and the top bit
// is blink.
TEST(PcScreen, AttributeBitsSplitIntoForegroundBackgroundAndBlink) {
  EXPECT_EQ(foregroundOf(0x9E), 14);
  EXPECT_EQ(backgroundOf(0x9E), 1);
  EXPECT_TRUE(blinksIn(0x9E));
  EXPECT_FALSE(blinksIn(0x1E));
}

}  // namespace
}  // namespace quotaman
