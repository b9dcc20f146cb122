#include "console/pc_screen.h"

#include <algorithm>

namespace quotaman {

PcScreen::PcScreen() {
  cells_.fill(Cell{});
}

void PcScreen::putCharacter(std::uint8_t character) {
  cells_[index(cursorRow_, cursorColumn_)] = Cell{character, attribute_};
  markRow();
  ++revision_;
  if (cursorColumn_ < screenColumns) {
    ++cursorColumn_;
    return;
  }
  // A character in the last column wraps at once, so in the last window row it also scrolls.
  endLine();
}

void PcScreen::putText(std::string_view text) {
  // A stretch of one row at a time: the row is marked once for all of it,
  // and a stretch that fills column 80 ends the line as its last character
  // would.
  while (!text.empty()) {
    const auto room = static_cast<std::size_t>(screenColumns - cursorColumn_ + 1);
    const std::size_t count = std::min(room, text.size());
    Cell* cell = &cells_[static_cast<std::size_t>(index(cursorRow_, cursorColumn_))];
    for (std::size_t i = 0; i < count; ++i) {
      cell[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute_};
    }
    markRow();
    revision_ += count;
    text.remove_prefix(count);
    if (count < room) {
      cursorColumn_ += static_cast<int>(count);
    } else {
      cursorColumn_ = screenColumns;
      endLine();
    }
  }
}

void PcScreen::endLine() {
  markRow();  // an empty line of the report is one of its rows too
  ++revision_;
  cursorColumn_ = 1;
  if (cursorRow_ < windowRows) {
    ++cursorRow_;
    return;
  }
  scrollWindow();
}

void PcScreen::scrollWindow() {
  // Rows 2 to 24 move up one row; the new row 24 is blank in the current
  // attribute. Row 25 stays where it is.
  ++scrolls_;
  auto first = cells_.begin();
  std::copy(first + screenColumns, first + windowRows * screenColumns, first);
  std::fill(first + (windowRows - 1) * screenColumns, first + windowRows * screenColumns,
            Cell{' ', attribute_});
  // The row marks must shift with their cells, or they would describe the wrong rows.
  std::copy(reportRows_.begin() + 1, reportRows_.begin() + windowRows, reportRows_.begin());
  reportRows_[windowRows - 1] = false;
}

void PcScreen::clear() {
  cells_.fill(Cell{' ', attribute_});
  reportRows_.fill(false);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++revision_;
  ++clears_;
}

void PcScreen::stepBack() {
  if (cursorColumn_ > 1) {
    --cursorColumn_;
  } else if (cursorRow_ > 1) {
    --cursorRow_;
    cursorColumn_ = screenColumns;
  } else {
    // At row 1, column 1 the revision stays unchanged, so eraseBack blanks nothing.
    return;
  }
  ++revision_;
}

void PcScreen::eraseBack() {
  const std::uint64_t before = revision_;
  stepBack();
  if (revision_ != before) {
    cells_[index(cursorRow_, cursorColumn_)] = Cell{' ', attribute_};
  }
}

std::string PcScreen::rowText(int row) const {
  std::string text(screenColumns, ' ');
  for (int column = 1; column <= screenColumns; ++column) {
    // One PC byte per column, not UTF-8.
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

}  // namespace quotaman
