/*
 * Writes the PC screen as plain text, row by row, as rows leave it. update compares the screen
 * with the snapshot kept from the call before and writes, from that snapshot, the rows a clear or
 * a scroll has since removed; finish adds what still stands at the end. So update must run as the
 * screen changes, and finish once, last.
 */
#include "terminal/plain_text_transcript.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"
#include "terminal/terminal_glyphs.h"

namespace quotaman {

namespace {

// Goes by the glyph, not the byte, so any byte drawn as a plain space counts as blank.
bool isBlank(const Cell& cell) {
  return cp437CodePoint(cell.character) == U' ';
}

void appendGlyph(std::string& out, std::uint8_t byte, TextCharset charset) {
  out += charset == TextCharset::Utf8 ? cp437Glyph(byte) : cp437TerminalGlyph(byte);
}

void appendText(std::string& out, const PcScreen& screen, int row, TextCharset charset) {
  // Trailing blanks are dropped: with text in columns 1 to 5, end stops at 5; a blank row gives
  // just a newline.
  int end = screenColumns;
  while (end > 0 && isBlank(screen.cell(row, end))) {
    --end;
  }
  for (int column = 1; column <= end; ++column) {
    appendGlyph(out, screen.cell(row, column).character, charset);
  }
  out += '\n';
}

}  // namespace

std::string plainTextLines(const std::vector<std::string>& lines, TextCharset charset) {
  std::string text;
  for (const std::string& line : lines) {
    for (const char c : line) {
      appendGlyph(text, static_cast<std::uint8_t>(c), charset);
    }
    text += '\n';
  }
  return text;
}

void PlainTextTranscript::appendRow(std::string& out, const PcScreen& screen, int row) const {
  if (rows_ == TranscriptRows::Every || screen.holdsReport(row)) {
    appendText(out, screen, row, charset_);
  }
}

// Rows 1 to the last that holds anything; the empty rows below it never
// held a line of the screen.
void PlainTextTranscript::appendShownRows(std::string& out, const PcScreen& screen) const {
  int last = screenRows;
  const auto rowIsBlank = [&](int row) {
    for (int column = 1; column <= screenColumns; ++column) {
      if (!isBlank(screen.cell(row, column))) {
        return false;
      }
    }
    return true;
  };
  while (last > 0 && rowIsBlank(last)) {
    --last;
  }
  for (int row = 1; row <= last; ++row) {
    appendRow(out, screen, row);
  }
}

std::string PlainTextTranscript::update(const PcScreen& screen) {
  if (screen.revision() == last_.revision() && screen.clears() == last_.clears()) {
    return {};
  }
  std::string out;
  // A clear outranks scrolls, since it takes the whole snapshot, top rows included.
  if (screen.clears() != last_.clears()) {
    appendShownRows(out, last_);
  } else if (screen.scrolls() != last_.scrolls()) {
    const std::uint64_t scrolled = screen.scrolls() - last_.scrolls();
    // The minimum is taken in 64 bits, so a huge count cannot overflow the int.
    const int rows = static_cast<int>(std::min<std::uint64_t>(scrolled, windowRows));
    for (int row = 1; row <= rows; ++row) {
      appendRow(out, last_, row);
    }
  }
  last_ = screen;
  return out;
}

std::string PlainTextTranscript::finish(const PcScreen& screen) {
  // Rows already gone must precede those still showing.
  std::string out = update(screen);
  appendShownRows(out, screen);
  return out;
}

}  // namespace quotaman
