/*
 * Plays a program's output into a grid of cells and fails the test at bytes the chosen kind of
 * terminal would not take. apply() splits the bytes, giving glyphs to put() and CSI sequences to
 * control(), which moves the cursor, erases, sets the scroll region or changes the pen that later
 * glyphs are drawn with. All this state lasts between calls, so output may come in pieces but must
 * come in the order sent. A glyph in column 80 leaves the cursor's place uncertain, and whatever
 * depends on that place is refused until the cursor is positioned anew.
 */
#include "support/terminal_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "console/cp437.h"

namespace quotaman::testing {

namespace {

// The PC screen at the terminal's top-left corner.
constexpr int pcColumns = 80;
constexpr int pcRows = 25;

// The numbers of a parameter string; an empty one stands for its default.
std::vector<int> numbersOf(std::string_view parameters, int defaultValue) {
  // No parameters give an empty list, while an empty field among others gives the default: with
  // default 1, ";5" yields 1 and 5. A field that is not wholly a number fails the test and drops
  // the whole list.
  std::vector<int> numbers;
  if (parameters.empty()) {
    return numbers;
  }
  while (true) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int value = defaultValue;
    if (end > 0) {
      const auto [stop, error] = std::from_chars(parameters.data(), parameters.data() + end, value);
      if (error != std::errc{} || stop != parameters.data() + end) {
        ADD_FAILURE() << "bad parameter in \"" << parameters << "\"";
        return {};
      }
    }
    numbers.push_back(value);
    if (end == parameters.size()) {
      return numbers;
    }
    parameters.remove_prefix(end + 1);
  }
}

}  // namespace

// The scroll region's bottom starts at the terminal's last row. A terminal smaller than 80 by 25
// is reported but still built.
TerminalReplay::TerminalReplay(int columns, int rows, Reading reading)
    : columns_(columns),
      rows_(rows),
      reading_(reading),
      cells_(static_cast<std::size_t>(columns * rows)),
      bottom_(rows) {
  EXPECT_GE(columns, pcColumns) << "the program needs 80 columns at least";
  EXPECT_GE(rows, pcRows) << "the program needs 25 rows at least";
}

// Puts the terminal in the state an earlier program might leave. The two cases need different
// cures: ESC ( B ends line drawing in G0, while SI leaves G1 as it is and goes back to G0.
void TerminalReplay::leaveInLineDrawing(LineDrawing how) {
  if (how == LineDrawing::AsG0) {
    g0LineDrawing_ = true;
  } else {
    g1LineDrawing_ = true;
    shiftedOut_ = true;
  }
}

// Rows and columns count from 1 and must lie within the terminal; on 80 columns, row 2, column 3
// is index 82.
TerminalReplay::Cell& TerminalReplay::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

const TerminalReplay::Cell& TerminalReplay::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void TerminalReplay::apply(std::string_view sent) {
  // A sequence or glyph cut at the end of the last bytes goes on here,
  // unless CAN cancels it.
  std::string joined;
  if (!unfinished_.empty()) {
    if (!sent.empty() && sent.front() == 0x18) {
      sent.remove_prefix(1);
    } else {
      // The joined string is declared outside this block because `sent` stays a view of it for the
      // rest of the call.
      joined = unfinished_ + std::string(sent);
      sent = joined;
    }
    unfinished_.clear();
  }
  const std::string_view bytes = sent;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // In this reading a byte other than ESC is either one code page 437 glyph or an error, so CR,
    // LF and SI are reported here and never reach the switch below.
    if (reading_ == Reading::AnsiSys && byte != 0x1B) {
      if (byte < 0x20 || byte == 0x7F) {
        ADD_FAILURE() << "control byte " << int{byte} << " at byte " << at
                      << " sent to an ANSI-BBS terminal";
        return;
      }
      applyAnsiSysByte(byte);
      ++at;
      continue;
    }
    switch (byte) {
      case 0x18:  // CAN: nothing under way here, so nothing to cancel
        ++at;
        continue;
      case 0x0F:  // SI: G0 in use
        shiftedOut_ = false;
        ++at;
        continue;
      case '\r':
        column_ = 1;
        wrapPending_ = false;
        uncertainEdge_ = false;
        ++at;
        continue;
      case '\n':
        if (!refuseAtUncertainEdge("LF")) {
          lineFeed();
        }
        ++at;
        continue;
      default:
        break;
    }
    if (byte == 0x1B) {
      // ESC needs one more byte to be told apart, and ESC ( needs two; until they come the piece
      // is kept for the next call.
      if (at + 1 >= bytes.size() || (bytes[at + 1] == '(' && at + 2 >= bytes.size())) {
        unfinished_ = bytes.substr(at);
        return;
      }
      const char next = bytes[at + 1];
      if (reading_ == Reading::AnsiSys && next != '[') {
        ADD_FAILURE() << "ESC " << next << " at byte " << at << ", which ANSI.SYS does not know";
        return;
      }
      if (next == '(' && bytes[at + 2] == 'B') {
        g0LineDrawing_ = false;
        at += 3;
        continue;
      }
      if (next == '7') {  // DECSC
        // The pending wrap and the uncertain edge are saved with the position, so saving and
        // restoring the cursor cannot settle an edge that was uncertain.
        saved_ = Saved{row_, column_, wrapPending_, uncertainEdge_, pen_};
        at += 2;
        continue;
      }
      if (next == '8') {  // DECRC
        row_ = saved_.row;
        column_ = saved_.column;
        wrapPending_ = saved_.wrapPending;
        uncertainEdge_ = saved_.uncertainEdge;
        pen_ = saved_.pen;
        at += 2;
        continue;
      }
      if (next != '[') {
        ADD_FAILURE() << "unexpected ESC " << next << " at byte " << at;
        return;
      }
      std::size_t end = at + 2;
      // The question mark is collected with the digits, so a private mode reaches control() as
      // "?25". The first byte outside this set is taken as the final one.
      while (end < bytes.size() &&
             (bytes[end] == '?' || bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
        ++end;
      }
      if (end >= bytes.size()) {
        unfinished_ = bytes.substr(at);
        return;
      }
      control(bytes.substr(at + 2, end - at - 2), bytes[end]);
      at = end + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      ADD_FAILURE() << "control byte " << int{byte} << " at byte " << at;
      return;
    }
    // UTF-8: the lead byte tells the length.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (at + static_cast<std::size_t>(length) > bytes.size()) {
      unfinished_ = bytes.substr(at);
      return;
    }
    // The shift leaves the lead byte's payload bits: for three bytes the mask is 0x0F, so E2 94 80
    // starts as 2, becomes 0x94 and ends as U+2500.
    char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    }
    // These controls take two bytes in UTF-8, so the test for control bytes above does not see
    // them.
    if (glyph >= 0x80 && glyph <= 0x9F) {
      ADD_FAILURE() << "C1 control at byte " << at;
      return;
    }
    // A refused glyph is not drawn, but its bytes are still passed over and the replay goes on.
    if (!refuseAtUncertainEdge("a glyph")) {
      put(glyph);
    }
    at += static_cast<std::size_t>(length);
  }
}

void TerminalReplay::applyAnsiSysByte(unsigned char byte) {
  if (refuseAtUncertainEdge("a glyph")) {
    return;
  }
  if (row_ == pcRows && column_ == pcColumns) {
    ADD_FAILURE() << "a glyph in row 25, column 80, where a PC's console scrolls the screen";
  }
  put(cp437CodePoint(byte));
}

// Tells the caller whether to leave its action out. The flag is not cleared here, so each further
// attempt is reported too, until a step such as CR or CSI H settles the cursor's place.
bool TerminalReplay::refuseAtUncertainEdge(const char* what) {
  if (uncertainEdge_) {
    ADD_FAILURE() << what << " after a glyph in column 80, where an 80-column terminal "
                  << "waits at the edge and a wider one has moved on";
  }
  return uncertainEdge_;
}

void TerminalReplay::put(char32_t glyph) {
  if (wrapPending_) {  // not reached from frames: the edge is uncertain then
    wrapPending_ = false;
    column_ = 1;
    lineFeed();
  }
  if (row_ > pcRows || column_ > pcColumns) {
    ADD_FAILURE() << "glyph drawn outside the PC screen at " << row_ << "," << column_;
  }
  Cell& target = at(row_, column_);
  // Takes the pen's colours and blink whole, then sets what belongs to this glyph alone.
  target = pen_;
  target.glyph = glyph;
  target.erased = false;
  target.lineDrawing = shiftedOut_ ? g1LineDrawing_ : g0LineDrawing_;
  ++glyphsWritten_;
  // Tested before the cursor moves, so the edge is uncertain at either width: an 80-column
  // terminal stays in column 80 with a wrap pending, a 132-column one goes on to column 81.
  uncertainEdge_ = column_ == pcColumns;
  // Like an xterm: at the last column the cursor waits for the next glyph.
  if (column_ == columns_) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

// Scrolls only from the region's bottom row. Below the region the cursor just moves down, and on
// the terminal's last row it stays: with region 1 to 24 of 25 rows, a line feed in row 25 does
// nothing.
void TerminalReplay::lineFeed() {
  wrapPending_ = false;
  if (row_ == bottom_) {
    scrollUp();
  } else if (row_ < rows_) {
    ++row_;
  }
}

void TerminalReplay::scrollUp() {
  // The region's rows move up one; the new bottom row is erased, across the
  // terminal's whole width, in the background in effect.
  for (int row = top_; row < bottom_; ++row) {
    // Rows count from 1, so row * columns_ is the offset of the row below. Going from the top
    // down, each row is copied up before it is overwritten.
    std::copy_n(cells_.begin() + row * columns_, columns_, cells_.begin() + (row - 1) * columns_);
  }
  erase(bottom_, 1, columns_);
}

void TerminalReplay::erase(int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column <= toColumn; ++column) {
    Cell& target = at(row, column);
    target = Cell{};
    // An erased cell takes the background in effect, so a clear sent under a wrong background
    // shows up in the cells.
    target.glyph = U' ';
    target.background = pen_.background;
    target.foreground = 39;
    target.erased = true;
    target.foreign = pen_.foreign;
    if (reading_ == Reading::AnsiSys) {
      // The PC's console erases into its cells the whole attribute in effect.
      target.foreground = pen_.foreground;
      target.blink = pen_.blink;
    }
  }
}

void TerminalReplay::setRegion(std::string_view parameters) {
  const std::vector<int> margins = numbersOf(parameters, 0);
  if (margins.empty()) {
    top_ = 1;
    // A region needs two rows at least, so "5;5" is refused, as is "5" alone. A refused region
    // leaves the margins and the cursor as they were.
    bottom_ = rows_;
  } else if (margins.size() == 2 && margins[0] >= 1 && margins[0] < margins[1] &&
             margins[1] <= rows_) {
    top_ = margins[0];
    bottom_ = margins[1];
  } else {
    ADD_FAILURE() << "bad scroll region \"" << parameters << "\"";
    return;
  }
  // As xterm and tmux do with origin mode off: the cursor goes home.
  row_ = 1;
  column_ = 1;
  wrapPending_ = false;
  uncertainEdge_ = false;
}

// The sequences of each reading beyond SGR, whose codes are checked one by
// one: the Unicode frames' list, or ANSI.SYS's.
bool TerminalReplay::knows(std::string_view parameters, char final) const {
  // Outside ANSI.SYS only K is turned away here; other unknown sequences get as far as the end of
  // control(), which reports them.
  if (reading_ != Reading::AnsiSys) {
    return final != 'K';
  }
  return final == 'm' || final == 'H' || final == 'C' || (final == 'J' && parameters == "2") ||
         (final == 'K' && (parameters.empty() || parameters == "0"));
}

// A case that has dealt with its sequence returns; one that breaks out of the switch ends in the
// shared failure at the bottom.
void TerminalReplay::control(std::string_view parameters, char final) {
  if (!knows(parameters, final)) {
    ADD_FAILURE() << "CSI " << parameters << final << ", which this terminal does not know";
    return;
  }
  if (parameters == "?25" && (final == 'l' || final == 'h')) {
    cursorVisible_ = final == 'h';
    return;
  }
  switch (final) {
    case 'm':
      selectGraphicRendition(parameters);
      return;
    case 'J':
      if (parameters != "2") {
        break;
      }
      // Clears the terminal's full size, beyond the 80 by 25 of the PC screen too.
      for (int row = 1; row <= rows_; ++row) {
        erase(row, 1, columns_);
      }
      // ANSI.SYS sends the cursor home when it clears the screen; in the other readings it stays
      // where it was.
      if (reading_ == Reading::AnsiSys) {
        row_ = 1;
        column_ = 1;
        wrapPending_ = false;
        uncertainEdge_ = false;
      }
      return;
    case 'K':
      // On a wider terminal the cursor has left column 80, so the two widths would erase different
      // cells.
      if (refuseAtUncertainEdge("CSI K")) {
        return;
      }
      erase(row_, column_, columns_);
      return;
    case 'H': {
      std::vector<int> position = numbersOf(parameters, 1);
      // Fills in what was left out: CSI 5 H goes to row 5, column 1, and CSI H to the top-left
      // corner.
      position.resize(2, 1);
      if (parameters.size() > 0 && parameters.back() == ';') {
        break;
      }
      if (position[0] < 1 || position[0] > pcRows || position[1] < 1 || position[1] > pcColumns) {
        ADD_FAILURE() << "cursor moved outside the PC screen: \"" << parameters << "\"";
        return;
      }
      row_ = position[0];
      column_ = position[1];
      wrapPending_ = false;
      uncertainEdge_ = false;
      return;
    }
    case 'C': {
      const std::vector<int> count = numbersOf(parameters, 1);
      // CSI 1 C is reported because CSI C without a number makes the same move.
      if (count.size() > 1 || (!count.empty() && count[0] < 1) || parameters == "1") {
        break;
      }
      if (refuseAtUncertainEdge("CSI C")) {
        return;
      }
      column_ = std::min(column_ + (count.empty() ? 1 : count[0]), columns_);
      if (column_ > pcColumns) {
        ADD_FAILURE() << "cursor moved beyond column 80";
      }
      return;
    }
    case 'r':
      setRegion(parameters);
      return;
    default:
      break;
  }
  ADD_FAILURE() << "unexpected sequence CSI " << parameters << final;
}

void TerminalReplay::selectGraphicRendition(std::string_view parameters) {
  // The default of -1 matches no code, so an empty field, as in CSI ;31 m, is reported rather than
  // read as a reset.
  const std::vector<int> codes = numbersOf(parameters, -1);
  if (codes.empty()) {
    ADD_FAILURE() << "SGR without parameters";
    return;
  }
  // Xterm's reading keeps a bright colour as its own code, 90 to 97. The others work it out from
  // bold and a base colour: "0;1;31" sets base 39, then bold, then base 31, and ends with
  // foreground 91. In xterm's reading the 1 in that string is reported.
  const bool boldReading = reading_ != Reading::Xterm;
  const bool ansiSys = reading_ == Reading::AnsiSys;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    // A reset is accepted only as the first code; "31;0" is reported, as the reset would undo the
    // codes before it.
    if (code == 0 && i == 0) {
      pen_ = Cell{};
      pen_.foreign = false;
      bold_ = false;
      baseForeground_ = 39;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 25 && !ansiSys) {
      pen_.blink = false;
    } else if (code == 1 && boldReading) {
      bold_ = true;
    } else if (code == 22 && !ansiSys) {
      bold_ = false;  // in xterm's reading no colour depends on it
    } else if (code >= 30 && code <= 37) {
      baseForeground_ = code;
    } else if (code >= 90 && code <= 97 && !ansiSys) {
      if (boldReading) {
        // Bold stays on after this: 91 gives base 31 and foreground 91, and a later 22 brings the
        // foreground down to 31.
        bold_ = true;  // the kernel's csi_m: intensity bold, colour code - 60
        baseForeground_ = code - 60;
      } else {
        pen_.foreground = code;
        continue;
      }
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      ADD_FAILURE() << "unexpected SGR code " << code << " in \"" << parameters << "\"";
      continue;
    }
    if (boldReading) {
      // Bold shows the bright colour; bold on the terminal's own colour is
      // a colour no PC attribute has.
      pen_.foreground = bold_ ? baseForeground_ + 60 : baseForeground_;
    } else if (code >= 30 && code <= 37) {
      pen_.foreground = code;
    } else if (code == 0) {
      pen_.foreground = 39;
    }
  }
}

}  // namespace quotaman::testing
