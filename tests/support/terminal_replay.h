// A tiny terminal for tests: it plays the bytes the terminal frame builder
// sends onto a grid of cells, understanding exactly the sequences that
// builder lists (terminal_frame.h) and failing the test on anything else.
// So a test can check what the terminal shows after every frame, not only
// which bytes went out.
//
// It behaves as xterm and tmux do where the frames depend on it: the scroll
// region and LF at its bottom margin, the cursor going home on a change of
// region, a clear and a line scrolled in leaving erased cells in the
// background in effect (cells tmux keeps apart from written blanks), a
// glyph in the last column leaving a wrap pending. Where real terminals differ the replay fails
// instead of choosing: after a glyph in column 80 (which waits at the edge
// of an 80-column terminal and moves on in a wider one), anything but CR or
// an absolute move. It can be any size from 80x25 up, the PC screen at its
// top-left, and it can start in the state an earlier program might have
// left it in.
//
// It reads the bytes as one of three kinds of terminal does (Reading), each
// refusing every sequence it does not know:
// - xterm: UTF-8 glyphs, the sequences of the Unicode frames, 90-97 as the
//   bright colours themselves;
// - the Linux console: the same, but 90-97 as bold plus the base colour
//   30-37, the bold kept until SGR 0 or 22 (the kernel's csi_m), so that a
//   frame that leaves a bright colour without either shows the next colours
//   bright;
// - ANSI.SYS: CP437 bytes, one cell each, and only CUP, CUF, SGR 0, 1, 5,
//   30-37 and 40-47, ED 2 (which erases in the colours in effect and homes
//   the cursor) and EL; every control byte refused, and a glyph in the last
//   cell too, which scrolls a PC's console.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quotaman::testing {

class TerminalReplay {
 public:
  struct Cell {
    char32_t glyph = U'?';
    int foreground = 39;  // SGR code; 39 and 49 are the terminal's own colours
    int background = 49;
    bool blink = false;
    // A blank left by a clear or a scroll, not written: only its background
    // is the program's.
    bool erased = false;
    // Drawn, or erased, in a rendition the program never chose: what an
    // earlier program left (bold, underline, unknown colours).
    bool foreign = true;
    // Drawn while a line-drawing character set was in use.
    bool lineDrawing = false;
  };

  enum class Reading { Xterm, LinuxConsole, AnsiSys };

  // A terminal as another program left it: every cell foreign garbage, the
  // colours and rendition unknown, the ASCII set in use.
  explicit TerminalReplay(int columns = 80, int rows = 25, Reading reading = Reading::Xterm);
  Reading reading() const { return reading_; }

  // The character set an earlier program left in use: DEC line drawing as G0
  // (ESC ( 0), or as G1 shifted in (ESC ) 0 and SO).
  enum class LineDrawing { AsG0, AsG1ShiftedOut };
  void leaveInLineDrawing(LineDrawing how);

  // Plays the bytes; an unknown or malformed sequence fails the test. A
  // sequence or glyph cut at the end is finished by the next bytes, or
  // cancelled by CAN.
  void apply(std::string_view bytes);
  // Whether the bytes so far ended inside a sequence or glyph.
  bool midSequence() const { return !unfinished_.empty(); }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Cell& cell(int row, int column) const;  // 1-based
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // After a glyph in column 80, until CR or an absolute move.
  bool atUncertainEdge() const { return uncertainEdge_; }
  bool scrollRegionIsWholeScreen() const { return top_ == 1 && bottom_ == rows_; }
  // The colours in effect for the next glyph or erase.
  const Cell& pen() const { return pen_; }
  // Glyphs written since the last resetCount().
  int glyphsWritten() const { return glyphsWritten_; }
  void resetCount() { glyphsWritten_ = 0; }

 private:
  Cell& at(int row, int column);
  void put(char32_t glyph);
  void lineFeed();
  void scrollUp();
  void erase(int row, int fromColumn, int toColumn);
  void control(std::string_view parameters, char final);
  void selectGraphicRendition(std::string_view parameters);
  void setRegion(std::string_view parameters);
  bool refuseAtUncertainEdge(const char* what);
  bool knows(std::string_view parameters, char final) const;
  void applyAnsiSysByte(unsigned char byte);

  struct Saved {
    int row = 1;
    int column = 1;
    bool wrapPending = false;
    bool uncertainEdge = false;
    Cell pen;
  };

  int columns_;
  int rows_;
  Reading reading_;
  // The Linux console and ANSI.SYS: bold, and the foreground code without
  // it (30-37, or 39); the pen's foreground is then the bright code 90-97
  // where bold meets 30-37.
  bool bold_ = false;
  int baseForeground_ = 39;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_;
  bool wrapPending_ = false;
  bool uncertainEdge_ = false;
  bool cursorVisible_ = true;
  bool g0LineDrawing_ = false;
  bool g1LineDrawing_ = false;
  bool shiftedOut_ = false;
  Saved saved_;
  std::string unfinished_;
  int glyphsWritten_ = 0;
};

}  // namespace quotaman::testing
