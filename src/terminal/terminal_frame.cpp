#include "terminal/terminal_frame.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <type_traits>

#include "console/cp437.h"
#include "terminal/terminal_glyphs.h"

namespace quotaman {

namespace {

constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
// ASCII as G0 and G0 in use.
constexpr std::string_view selectAscii = "\x1b(B\x0f";
constexpr std::string_view wholeScreenRegion = "\x1b[r";
constexpr std::string_view textWindowRegion = "\x1b[1;24r";
constexpr std::string_view clearTerminal = "\x1b[0m\x1b[2J";
// ANSI.SYS homes the cursor on a clear, other terminals do not.
constexpr std::string_view clearTerminalHome = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view eraseToEndOfRow = "\x1b[K";

// PC colour number (bits blue, green, red) to ANSI colour number (bits red,
// green, blue).
constexpr std::array<int, 8> ansiColor = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundCode(std::uint8_t attribute) {
  const int foreground = foregroundOf(attribute);
  return (foreground >= 8 ? 90 : 30) + ansiColor[foreground & 7];
}

int backgroundCode(std::uint8_t attribute) {
  return 40 + ansiColor[backgroundOf(attribute)];
}

// What the terminal is sent for each cell byte, and its length, by the kind
// of glyphs the terminal takes.
struct GlyphTable {
  std::array<std::string_view, 256> glyphs{};
  std::array<std::uint8_t, 256> lengths{};
};

template <typename GlyphOf>
constexpr GlyphTable glyphTable(GlyphOf glyphOf) {
  GlyphTable table;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    table.glyphs[b] = glyphOf(b);
    table.lengths[b] = static_cast<std::uint8_t>(table.glyphs[b].size());
  }
  return table;
}

constexpr GlyphTable unicodeGlyphs = glyphTable(cp437Glyph);
constexpr GlyphTable narrowGlyphs = glyphTable(narrowGlyph);
constexpr GlyphTable cp437Bytes = glyphTable(cp437TerminalGlyph);

const GlyphTable& glyphsFor(FrameSettings settings) {
  if (settings.terminal == TerminalKind::AnsiBbs) {
    return cp437Bytes;
  }
  return settings.glyphs == GlyphWidth::Narrow ? narrowGlyphs : unicodeGlyphs;
}

bool isBlank(std::uint8_t character) {
  return cp437CodePoint(character) == U' ';
}

// Rows and columns are at most 80: one or two digits.
int digitsOf(int number) {
  return number < 10 ? 1 : 2;
}
void appendNumber(std::string& out, int number) {
  assert(number >= 0 && number < 100 && "positions and colour codes have two digits at most");
  if (number >= 10) {
    out += static_cast<char>('0' + number / 10);
  }
  out += static_cast<char>('0' + number % 10);
}

// CSI n C, CSI C for one column.
int forwardLength(int columns) {
  return columns == 1 ? 3 : 3 + digitsOf(columns);
}
void appendForward(std::string& out, int columns) {
  out += "\x1b[";
  if (columns != 1) {
    appendNumber(out, columns);
  }
  out += 'C';
}

// CSI r ; c H, CSI r H for column 1, CSI H for home.
int absoluteLength(int row, int column) {
  if (column == 1) {
    return row == 1 ? 3 : 3 + digitsOf(row);
  }
  return 4 + digitsOf(row) + digitsOf(column);
}
void appendAbsolute(std::string& out, int row, int column) {
  out += "\x1b[";
  if (column != 1 || row != 1) {
    appendNumber(out, row);
  }
  if (column != 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

}  // namespace

std::string sgrFor(std::uint8_t attribute, TerminalKind terminal) {
  std::string sgr = "\x1b[0;";
  if (blinksIn(attribute)) {
    sgr += "5;";
  }
  int foreground = foregroundCode(attribute);
  if (terminal == TerminalKind::AnsiBbs && foreground >= 90) {
    sgr += "1;";  // bold and the base colour: ANSI.SYS's bright colours
    foreground -= 60;
  }
  sgr += std::to_string(foreground) + ";" + std::to_string(backgroundCode(attribute)) + "m";
  return sgr;
}

// Builds the bytes of one frame. Rows are drawn top to bottom and each row
// left to right, so the cursor only ever moves forward or down; for every
// move the encoder takes the shortest of the ways there, counted in bytes:
// writing the cells in between again, CSI n C, CR and LFs to a row below,
// or an absolute position.
class TerminalFrame::Encoder {
 public:
  Encoder(const PcScreen& screen, FrameSettings settings)
      : screen_(screen), settings_(settings), glyphs_(glyphsFor(settings)) {}

  // Whether the model's row holds what row drawnRow of an earlier model held.
  bool sameRow(int row, const Cells& drawn, int drawnRow) const {
    // Compared as bytes: a cell is its two bytes and nothing else.
    static_assert(std::has_unique_object_representations_v<Cell>);
    return std::memcmp(&screen_.cell(row, 1), &drawn[index(drawnRow, 1)],
                       sizeof(Cell) * screenColumns) == 0;
  }

  // The rows marked are brought to the screen model (the others already
  // show it), then the cursor to the PC cursor. Returns whether any cell was
  // written. Given up, part drawn, once `out` is longer than `budget`: the
  // frame is then not wanted.
  bool drawScreen(std::string& out, Faces& faces, Position& at, const Rows& rows,
                  std::size_t budget = std::string::npos) const {
    bool drew = false;
    for (int row = 1; row <= screenRows; ++row) {
      if (!rows[static_cast<std::size_t>(row)]) {
        continue;
      }
      Face* rowFaces = faces.data() + index(row, 1);
      for (int column = firstChange(row, 1, rowFaces); column <= screenColumns;
           column = firstChange(row, column + 1, rowFaces)) {
        const Cell& cell = screen_.cell(row, column);
        moveTo(out, row, column, rowFaces, at, Goal{Goal::Kind::ExactPen, penOf(cell.attribute)});
        put(out, row, column, rowFaces, at);
        drew = true;
      }
      if (out.size() > budget) {
        return drew;
      }
    }
    const int row = screen_.cursorRow();
    moveTo(out, row, screen_.cursorColumn(), faces.data() + index(row, 1), at,
           Goal{Goal::Kind::AnyPen, {}});
    return drew;
  }

  // How far rows 1 to 24 have moved up since the last frame, which drew the
  // model `drawn`: the k for which most of the rows that changed now hold
  // what the row k further down held; 0 when scrolling would spare no row.
  // The candidates for k come from the first few changed rows that are not
  // blank (a blank row is like any other), so the search costs a few row
  // comparisons, most of which end at their first cells.
  int scrolledRows(const Cells& drawn, const Rows& changed) const {
    int changedRows = 0;
    for (int row = 1; row <= windowRows; ++row) {
      changedRows += changed[static_cast<std::size_t>(row)];
    }
    if (changedRows < 2) {
      return 0;  // a scroll moves every row: it cannot spare the only one that changed
    }
    int best = 0;
    int bestRowsSpared = 0;
    std::array<bool, windowRows> tried{};
    int anchors = 0;
    for (int anchor = 1; anchor <= windowRows && anchors < 3; ++anchor) {
      if (!changed[static_cast<std::size_t>(anchor)] || isBlankRow(anchor)) {
        continue;
      }
      ++anchors;
      for (int k = 1; anchor + k <= windowRows; ++k) {
        if (tried[static_cast<std::size_t>(k)] || !sameRow(anchor, drawn, anchor + k)) {
          continue;
        }
        tried[static_cast<std::size_t>(k)] = true;
        int spared = 0;
        for (int row = 1; row + k <= windowRows; ++row) {
          spared += changed[static_cast<std::size_t>(row)] && sameRow(row, drawn, row + k);
        }
        if (spared > bestRowsSpared) {
          best = k;
          bestRowsSpared = spared;
        }
      }
    }
    return best;
  }

  // Scrolls rows 1 to 24 of the terminal up by k rows and leaves the state
  // to match: the rows brought in hold nothing written, the cursor is home.
  // They come in the terminal's own colours, so that on a terminal wider
  // than the PC screen the columns beyond 80 stay as the clear left them.
  void scroll(std::string& out, int k, Faces& faces, Position& at) const {
    setPen(out, at, Pen{});
    out += textWindowRegion;
    appendAbsolute(out, windowRows, 1);
    out.append(static_cast<std::size_t>(k), '\n');
    out += wholeScreenRegion;
    at.row = 1;
    at.column = 1;
    std::copy(faces.begin() + k * screenColumns, faces.begin() + windowRows * screenColumns,
              faces.begin());
    std::fill(faces.begin() + (windowRows - k) * screenColumns,
              faces.begin() + windowRows * screenColumns, notWritten);
  }

  // The rows that need drawing after rows 1 to 24 scrolled up by k: those
  // that do not hold what the row k further down held, and the new ones.
  Rows rowsAfterScroll(const Cells& drawn, const Rows& changed, int k) const {
    Rows rows = changed;
    for (int row = 1; row <= windowRows; ++row) {
      rows[static_cast<std::size_t>(row)] = row + k > windowRows || !sameRow(row, drawn, row + k);
    }
    return rows;
  }

 private:
  // What the pen must be after a move: a given pen, or anything.
  struct Goal {
    enum class Kind { ExactPen, AnyPen } kind;
    Pen pen;
    Pen resolve(Pen current) const { return kind == Kind::ExactPen ? pen : current; }
  };

  // One way of reaching a cell: optionally a lead (CR with LFs, or an
  // absolute position), then the columns up to the cell either written
  // again or skipped with CSI n C.
  struct Move {
    enum class Lead { None, LineStart, Absolute } lead = Lead::None;
    enum class Gap { None, Rewrite, Forward } gap = Gap::None;
    int cost = 0;  // bytes, the pen change for the goal included
  };

  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * screenColumns + (column - 1));
  }

  static Face faceOf(const Cell& cell) { return Face{cell.attribute} << 8 | cell.character; }

  // The first column from `column` on where the terminal does not show the
  // model's cell; past the row when there is none. Most of a changed row
  // is still as drawn: eight cells are compared at a time, the whole block
  // at once, before the one that differs is looked for.
  int firstChange(int row, int column, const Face* rowFaces) const {
    const Cell* cells = &screen_.cell(row, 1);
    constexpr int block = 8;
    while (column + block - 1 <= screenColumns) {
      Face differs = 0;
      for (int i = column - 1; i < column - 1 + block; ++i) {
        differs |= rowFaces[i] ^ faceOf(cells[i]);
      }
      if (differs != 0) {
        break;
      }
      column += block;
    }
    while (column <= screenColumns && rowFaces[column - 1] == faceOf(cells[column - 1])) {
      ++column;
    }
    return column;
  }

  bool isBlankRow(int row) const {
    for (int column = 1; column <= screenColumns; ++column) {
      if (!isBlank(screen_.cell(row, column).character)) {
        return false;
      }
    }
    return true;
  }

  static const std::array<Pen, 256>& penTable() {
    static const std::array<Pen, 256> table = [] {
      std::array<Pen, 256> made;
      for (int attribute = 0; attribute < 256; ++attribute) {
        const auto a = static_cast<std::uint8_t>(attribute);
        made[a] = Pen{foregroundCode(a), backgroundCode(a), blinksIn(a)};
      }
      return made;
    }();
    return table;
  }

  Pen penOf(std::uint8_t attribute) const { return pens_[attribute]; }

  // The codes of one SGR sequence: at most 0, 5, 1 or 22, f and b.
  struct SgrCodes {
    std::array<std::uint8_t, 5> codes{};
    int count = 0;
    void add(int code) {
      codes[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(code);
    }
    // CSI, each code with its separator, the last one standing for 'm'.
    int length() const {
      int bytes = 2;
      for (int i = 0; i < count; ++i) {
        bytes += digitsOf(codes[static_cast<std::size_t>(i)]) + 1;
      }
      return bytes;
    }
  };

  static bool isBright(int foreground) { return foreground >= 90; }

  // The pen from any state: the terminal's own colours by a reset alone, a
  // PC attribute by a reset and all of it.
  SgrCodes fullCodes(Pen to) const {
    SgrCodes sgr;
    sgr.add(0);
    if (to == Pen{}) {
      return sgr;
    }
    if (to.blinks) {
      sgr.add(5);
    }
    if (settings_.terminal == TerminalKind::AnsiBbs && isBright(to.foreground)) {
      sgr.add(1);
      sgr.add(to.foreground - 60);
    } else {
      sgr.add(to.foreground);
    }
    sgr.add(to.background);
    return sgr;
  }

  // Only what changes from one known pen to another; false where that
  // cannot be said without a reset. A Unicode terminal like the Linux
  // console keeps 90-97 as bold until 0 or 22; ANSI.SYS ends blinking and
  // bold only by a reset.
  bool changeCodes(Pen from, Pen to, SgrCodes* sgr) const {
    const bool bbs = settings_.terminal == TerminalKind::AnsiBbs;
    const bool brightEnds = isBright(from.foreground) && !isBright(to.foreground);
    if (bbs && ((from.blinks && !to.blinks) || brightEnds)) {
      return false;
    }
    if (from.blinks != to.blinks) {
      sgr->add(to.blinks ? 5 : 25);
    }
    if (bbs) {
      if (isBright(to.foreground) && !isBright(from.foreground)) {
        sgr->add(1);
      }
      const int fromBase = isBright(from.foreground) ? from.foreground - 60 : from.foreground;
      const int toBase = isBright(to.foreground) ? to.foreground - 60 : to.foreground;
      if (fromBase != toBase) {
        sgr->add(toBase);
      }
    } else if (from.foreground != to.foreground) {
      if (brightEnds) {
        sgr->add(22);
      }
      sgr->add(to.foreground);
    }
    if (from.background != to.background) {
      sgr->add(to.background);
    }
    return true;
  }

  // The shortest SGR from one known pen to another: the terminal's own
  // colours by a reset; a PC attribute by a reset and all of it, or by what
  // changes, whichever is shorter. None when the pen stays.
  SgrCodes penChange(Pen from, Pen to) const {
    if (from == to) {
      return {};
    }
    const SgrCodes full = fullCodes(to);
    if (to == Pen{}) {
      return full;
    }
    SgrCodes changes;
    if (changeCodes(from, to, &changes) && changes.length() <= full.length()) {
      return changes;
    }
    return full;
  }

  // The moves of a frame weigh the same change again and again (the pen
  // in effect against the next cell's): the last one asked is kept.
  int penChangeLength(Pen from, Pen to) const {
    if (from == to) {
      return 0;
    }
    if (from != lastLength_.from || to != lastLength_.to) {
      const SgrCodes sgr = penChange(from, to);
      lastLength_ = {from, to, sgr.count == 0 ? 0 : sgr.length()};
    }
    return lastLength_.length;
  }

  void appendPenChange(std::string& out, Pen from, Pen to) const {
    const SgrCodes sgr = penChange(from, to);
    if (sgr.count == 0) {
      return;
    }
    out += "\x1b[";
    for (int i = 0; i < sgr.count; ++i) {
      if (i > 0) {
        out += ';';
      }
      appendNumber(out, sgr.codes[static_cast<std::size_t>(i)]);
    }
    out += 'm';
  }

  void setPen(std::string& out, Position& at, Pen pen) const {
    if (at.pen != pen) {
      appendPenChange(out, at.pen, pen);
      at.pen = pen;
    }
  }

  // Writes the model's cell at the cursor, which must stand on it.
  void put(std::string& out, int row, int column, Face* rowFaces, Position& at) const {
    const Cell& cell = screen_.cell(row, column);
    setPen(out, at, penOf(cell.attribute));
    rowFaces[column - 1] = faceOf(cell);
    if (settings_.terminal == TerminalKind::AnsiBbs && row == screenRows &&
        column == screenColumns && isBlank(cell.character)) {
      // A glyph in the last cell would scroll a PC's console up one row; the
      // blank is erased into it instead, and the cursor stays. Row 25 holds
      // nothing but the blanks of a clear.
      out += eraseToEndOfRow;
      at.column = column;
      return;
    }
    out += glyphs_.glyphs[cell.character];
    // After column 80 an 80-column terminal waits at the edge and a wider
    // one moves on: only CR or an absolute move is certain from there.
    at.column = column < screenColumns ? column + 1 : 0;
  }

  // The longest run of cells that is ever worth writing again instead of
  // skipping: CSI n C takes four bytes for two to nine columns, a glyph at
  // least one, and writing cells again never spares a colour change.
  static constexpr int rewriteLimit = 3;

  // The cost of the columns from `from` up to `to` on `row`, the pen then
  // set for the goal; with *rewrite false the cells are skipped, with true
  // they are written again (only a short run of cells that already show the
  // model).
  // `settle` is the cost of setting the pen for the goal from `pen`.
  int gapCost(int row, int from, int to, const Face* rowFaces, Pen pen, int settle,
              const Goal& goal, bool* rewrite) const {
    *rewrite = false;
    if (from == to) {
      return settle;
    }
    int best = forwardLength(to - from) + settle;
    if (to - from > rewriteLimit) {
      return best;
    }
    int cost = 0;
    for (int column = from; column < to; ++column) {
      const Cell& cell = screen_.cell(row, column);
      if (rowFaces[column - 1] != faceOf(cell)) {
        return best;
      }
      const Pen cellPen = penOf(cell.attribute);
      cost += penChangeLength(pen, cellPen) + glyphs_.lengths[cell.character];
      pen = cellPen;
    }
    cost += penChangeLength(pen, goal.resolve(pen));
    if (cost < best) {
      *rewrite = true;
      best = cost;
    }
    return best;
  }

  static Move::Gap gapKind(int from, int to, bool rewrite) {
    if (from == to) {
      return Move::Gap::None;
    }
    return rewrite ? Move::Gap::Rewrite : Move::Gap::Forward;
  }

  Move bestMove(int row, int column, const Face* rowFaces, const Position& at,
                const Goal& goal) const {
    const int settle = penChangeLength(at.pen, goal.resolve(at.pen));
    Move best;
    best.lead = Move::Lead::Absolute;
    best.cost = absoluteLength(row, column) + settle;
    bool rewrite = false;
    if (at.row == row && at.column != 0 && at.column <= column) {
      const int cost = gapCost(row, at.column, column, rowFaces, at.pen, settle, goal, &rewrite);
      if (cost < best.cost) {
        best = Move{Move::Lead::None, gapKind(at.column, column, rewrite), cost};
      }
    }
    // CR, and LF down to the row: the scroll region is the whole screen
    // while rows are drawn, so no LF here ever scrolls. ANSI-BBS terminals
    // are moved by CSI sequences alone.
    if (at.row <= row && settings_.terminal == TerminalKind::Unicode) {
      const int cost =
          1 + (row - at.row) + gapCost(row, 1, column, rowFaces, at.pen, settle, goal, &rewrite);
      if (cost < best.cost) {
        best = Move{Move::Lead::LineStart, gapKind(1, column, rewrite), cost};
      }
    }
    return best;
  }

  void moveTo(std::string& out, int row, int column, Face* rowFaces, Position& at,
              const Goal& goal) const {
    if (at.row == row && at.column == column) {
      setPen(out, at, goal.resolve(at.pen));  // already there, as along a run of changes
      return;
    }
    const Move move = bestMove(row, column, rowFaces, at, goal);
    switch (move.lead) {
      case Move::Lead::None:
        break;
      case Move::Lead::LineStart:
        out += '\r';
        out.append(static_cast<std::size_t>(row - at.row), '\n');
        at.row = row;
        at.column = 1;
        break;
      case Move::Lead::Absolute:
        appendAbsolute(out, row, column);
        at.row = row;
        at.column = column;
        break;
    }
    if (move.gap == Move::Gap::Forward) {
      appendForward(out, column - at.column);
    } else if (move.gap == Move::Gap::Rewrite) {
      for (int c = at.column; c < column; ++c) {
        put(out, row, c, rowFaces, at);
      }
    }
    at.column = column;
    setPen(out, at, goal.resolve(at.pen));
  }

  const PcScreen& screen_;
  FrameSettings settings_;
  const GlyphTable& glyphs_;
  const std::array<Pen, 256>& pens_ = penTable();
  struct PenChangeLength {
    Pen from;
    Pen to;
    int length = 0;
  };
  mutable PenChangeLength lastLength_{};
};

std::string TerminalFrame::update(const PcScreen& screen) {
  const Encoder encoder(screen, settings_);
  const bool unicode = settings_.terminal == TerminalKind::Unicode;
  if (!valid_) {
    // Taking the terminal over: the character set, no scroll region (which
    // also brings the cursor home), its own colours, all of it cleared in
    // them; then every cell. An ANSI-BBS terminal has no character sets,
    // no scroll region and no cursor to hide.
    std::string out;
    if (unicode) {
      out += hideCursor;
      out += selectAscii;
      out += wholeScreenRegion;
      out += clearTerminal;
    } else {
      out += clearTerminalHome;
    }
    shown_.fill(notWritten);
    at_ = Position{};
    Rows everyRow;
    everyRow.fill(true);
    encoder.drawScreen(out, shown_, at_, everyRow);
    if (unicode) {
      out += showCursor;
    }
    remember(screen);
    valid_ = true;
    return out;
  }

  Rows changed{};
  for (int row = 1; row <= screenRows; ++row) {
    changed[static_cast<std::size_t>(row)] = !encoder.sameRow(row, drawn_, row);
  }
  std::string body;
  bool drew = false;
  // Only a Unicode terminal has a scroll region to scroll rows 1 to 24 by.
  if (const int k = unicode ? encoder.scrolledRows(drawn_, changed) : 0; k == 0) {
    drew = encoder.drawScreen(body, shown_, at_, changed);
  } else {
    // The frame after letting the terminal scroll rows 1 to 24, and as it
    // is; the shorter is sent, the one as it is when they are even. That one
    // is given up as soon as it is the longer.
    Faces scrolledFaces = shown_;
    Position scrolledAt = at_;
    std::string scrolled;
    encoder.scroll(scrolled, k, scrolledFaces, scrolledAt);
    encoder.drawScreen(scrolled, scrolledFaces, scrolledAt,
                       encoder.rowsAfterScroll(drawn_, changed, k));
    Faces faces = shown_;
    Position at = at_;
    drew = encoder.drawScreen(body, faces, at, changed, scrolled.size());
    if (scrolled.size() < body.size()) {
      body = std::move(scrolled);
      faces = scrolledFaces;
      at = scrolledAt;
      drew = true;
    }
    shown_ = faces;
    at_ = at;
  }
  remember(screen);
  if (!drew || !unicode) {
    return body;  // at most the cursor moved, or no cursor to hide
  }
  std::string out(hideCursor);
  out += body;
  out += showCursor;
  return out;
}

void TerminalFrame::remember(const PcScreen& screen) {
  for (int row = 1; row <= screenRows; ++row) {
    const Cell* cells = &screen.cell(row, 1);
    std::copy(cells, cells + screenColumns, drawn_.begin() + (row - 1) * screenColumns);
  }
}

std::string TerminalFrame::finish(const PcScreen& screen) {
  std::string out = update(screen);
  // update() has left the cursor on the PC cursor.
  out += sgrFor(screen.attribute(), settings_.terminal);
  if (settings_.terminal == TerminalKind::Unicode) {
    out += showCursor;
  }
  at_.pen = Pen{foregroundCode(screen.attribute()), backgroundCode(screen.attribute()),
                blinksIn(screen.attribute())};
  return out;
}

std::string TerminalFrame::finishTooSmall(const PcScreen& screen) const {
  std::string out = sgrFor(screen.attribute(), settings_.terminal);
  if (settings_.terminal == TerminalKind::Unicode) {
    out += showCursor;
  }
  return out;
}

std::string glyphWidthProbe() {
  std::string out = "\x1b[H";
  out += cp437Glyph(glyphProbeByte);
  out += "\x1b[6n";
  return out;
}

std::optional<GlyphWidth> glyphWidthFromColumn(std::optional<int> column) {
  if (!column) {
    return std::nullopt;
  }
  return *column == 3 ? GlyphWidth::Narrow : GlyphWidth::Unicode;
}

std::string TerminalFrame::tooSmall(int columns, int rows) {
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string longText =
      "Please make this window at least 80x25 to see QUOTAMAN (it is " + size + ").";
  const std::string shortText = "Need 80x25, not " + size;
  std::string text = static_cast<int>(longText.size()) <= columns ? longText : shortText;
  text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(columns, 0))));

  // The request is text like any other: in ASCII, whatever set was in use.
  std::string out;
  if (settings_.terminal == TerminalKind::Unicode) {
    out += selectAscii;
    out += clearTerminal;
    out += "\x1b[H";
    out += text;
    out += showCursor;
  } else {
    out += clearTerminalHome;
    out += text;
  }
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
