// The model of the PC's 80x25 colour text screen: every cell a character
// byte and an attribute, a cursor, and the current attribute. Rows 1 to 24
// form the text window that scrolls; row 25 is the function-key line, which
// only a clear ever touches. All positions are 1-based, as the PC counts them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quotaman {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int windowRows = 24;              // rows 1 to 24 scroll
inline constexpr std::uint8_t startAttribute = 7;  // light grey on black

// The PC's standard 16-colour text palette, by palette number. Any of them
// can be a foreground; backgrounds are 0 to 7.
namespace pcColor {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int lightGrey = 7;
inline constexpr int darkGrey = 8;
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int brightWhite = 15;
}  // namespace pcColor

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = startAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
inline constexpr int foregroundOf(std::uint8_t attribute) {
  return attribute & 0x0F;
}
inline constexpr int backgroundOf(std::uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}
inline constexpr bool blinksIn(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

// What is written on the screen: the dialog and the screens around the
// report, or the report itself (its page headers, detail lines and count
// line), which a plain-text output may be asked to hold alone.
enum class ScreenText { Dialog, Report };

class PcScreen {
 public:
  PcScreen();

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  std::uint8_t attribute() const { return attribute_; }
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Writes one character at the cursor in the current attribute. Writing
  // into column 80 moves the cursor straight on to the next row, scrolling
  // when that was row 24.
  void putCharacter(std::uint8_t character);
  // The characters one after another, as putCharacter would write them.
  void putText(std::string_view text);
  // Cursor to column 1 of the next row; on row 24 the window scrolls instead.
  void endLine();
  // Blanks all 25 rows in the current attribute and homes the cursor.
  void clear();
  // One position back, from column 1 to column 80 of the row above; used by
  // the line editor. Does nothing at the top-left corner.
  void stepBack();
  // The line editor's rub-out: one position back, a blank written there in
  // the current attribute, the cursor left on it.
  void eraseBack();

  // Incremented on every change of a cell or the cursor, so that a display
  // can tell cheaply whether anything needs drawing.
  std::uint64_t revision() const { return revision_; }
  // How often the screen was cleared, and how often the window scrolled by
  // a row, from the start: a display that writes the screen as lines of text
  // learns from them which rows have left it.
  std::uint64_t clears() const { return clears_; }
  std::uint64_t scrolls() const { return scrolls_; }

  // What is written from now on. A row that gets a character or a line end
  // while it is the report is a row of the report until the screen is
  // cleared; the mark moves with its row when the window scrolls.
  void setText(ScreenText text) { text_ = text; }
  ScreenText text() const { return text_; }
  bool holdsReport(int row) const { return reportRows_[static_cast<std::size_t>(row - 1)]; }

  // The characters of one row as bytes, trailing blanks kept (tests and
  // diagnostics).
  std::string rowText(int row) const;

 private:
  static int index(int row, int column) { return (row - 1) * screenColumns + (column - 1); }
  void scrollWindow();
  void markRow() {
    if (text_ == ScreenText::Report) {
      reportRows_[static_cast<std::size_t>(cursorRow_ - 1)] = true;
    }
  }

  std::array<Cell, screenRows * screenColumns> cells_{};
  std::array<bool, screenRows> reportRows_{};
  ScreenText text_ = ScreenText::Dialog;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint8_t attribute_ = startAttribute;
  std::uint64_t revision_ = 0;
  std::uint64_t clears_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace quotaman
