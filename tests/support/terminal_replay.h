// A tiny terminal for tests: it plays the bytes the terminal frame builder
// sends onto a grid of cells, understanding exactly the sequences that
// builder lists and failing the test on anything else. So a test can check
// what the terminal shows after a frame, not only which bytes went out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quotaman::testing {

class TerminalReplay {
 public:
  struct Cell {
    char32_t glyph = U' ';
    int foreground = 39;  // SGR code; 39 and 49 are the terminal's own colours
    int background = 49;
    bool blink = false;
  };

  explicit TerminalReplay(int columns = 80, int rows = 25);

  // Plays the bytes; an unknown or malformed sequence fails the test.
  void apply(std::string_view bytes);

  const Cell& cell(int row, int column) const;  // 1-based
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // The colours in effect for the next glyph.
  const Cell& pen() const { return pen_; }
  // Glyphs written since the last resetCount().
  int glyphsWritten() const { return glyphsWritten_; }
  void resetCount() { glyphsWritten_ = 0; }

 private:
  void put(char32_t glyph);
  void control(std::string_view parameters, char final);
  void selectGraphicRendition(std::string_view parameters);

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  bool cursorVisible_ = true;
  int glyphsWritten_ = 0;
};

}  // namespace quotaman::testing
