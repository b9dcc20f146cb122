#include "terminal/terminal_frame.h"

#include <algorithm>
#include <string>

#include "terminal/cp437.h"

namespace quotaman {

namespace {

constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
constexpr std::string_view clearTerminal = "\x1b[0m\x1b[2J";

// PC colour number (bits blue, green, red) to ANSI colour number (bits red,
// green, blue).
constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string sgrFor(std::uint8_t attribute) {
  const int foreground = foregroundOf(attribute);
  const int foregroundCode = (foreground >= 8 ? 90 : 30) + ansiColour[foreground & 7];
  const int backgroundCode = 40 + ansiColour[backgroundOf(attribute)];
  std::string sgr = "\x1b[0;";
  if (blinksIn(attribute)) {
    sgr += "5;";
  }
  sgr += std::to_string(foregroundCode) + ";" + std::to_string(backgroundCode) + "m";
  return sgr;
}

void TerminalFrame::moveTo(std::string& out, int row, int column) {
  if (row == terminalRow_ && column == terminalColumn_) {
    return;
  }
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  terminalRow_ = row;
  terminalColumn_ = column;
}

void TerminalFrame::drawCell(std::string& out, int row, int column, const Cell& cell) {
  moveTo(out, row, column);
  if (!penKnown_ || pen_ != cell.attribute) {
    out += sgrFor(cell.attribute);
    pen_ = cell.attribute;
    penKnown_ = true;
  }
  out += cp437Glyph(cell.character);
  // After the last column a terminal of exactly 80 columns keeps the cursor
  // at the edge while a wider one moves on: the next cell gets a fresh move.
  terminalColumn_ = column < screenColumns ? column + 1 : 0;
}

std::string TerminalFrame::update(const PcScreen& screen) {
  std::string out;
  const bool redrawAll = !valid_;
  if (redrawAll) {
    out += hideCursor;
    out += clearTerminal;
    penKnown_ = false;
    terminalRow_ = 0;
    terminalColumn_ = 0;
  }
  bool drewCells = redrawAll;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * screenColumns + (column - 1))];
      if (!redrawAll && cell == shown) {
        continue;
      }
      if (!drewCells) {
        out += hideCursor;
        drewCells = true;
      }
      drawCell(out, row, column, cell);
      shown = cell;
    }
  }
  valid_ = true;
  moveTo(out, screen.cursorRow(), screen.cursorColumn());
  if (drewCells) {
    out += showCursor;
  }
  return out;
}

std::string TerminalFrame::finish(const PcScreen& screen) {
  std::string out = update(screen);
  // update() has left the cursor on the PC cursor.
  out += sgrFor(screen.attribute());
  out += showCursor;
  pen_ = screen.attribute();
  penKnown_ = true;
  return out;
}

std::string TerminalFrame::tooSmall(int columns, int rows) {
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string longText =
      "Please make this window at least 80x25 to see QUOTAMAN (it is " + size + ").";
  const std::string shortText = "Need 80x25, not " + size;
  std::string text = static_cast<int>(longText.size()) <= columns ? longText : shortText;
  text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(columns, 0))));

  std::string out(clearTerminal);
  out += "\x1b[1;1H";
  out += text;
  out += showCursor;
  invalidate();
  return out;
}

bool FramePacer::due(std::uint64_t revision, DrawReason reason, std::int64_t nowMs) const {
  if (forced_) {
    return true;
  }
  if (revision == drawnRevision_) {
    return false;  // the terminal already shows this very screen
  }
  return reason == DrawReason::Wait || nowMs - drawnAtMs_ >= outputIntervalMs;
}

void FramePacer::drawn(std::uint64_t revision, std::int64_t nowMs) {
  forced_ = false;
  drawnRevision_ = revision;
  drawnAtMs_ = nowMs;
}

}  // namespace quotaman
