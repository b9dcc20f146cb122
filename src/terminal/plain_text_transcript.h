// The PC screen as lines of plain text, for an output that is no terminal (a
// file, a pipe, the mail cron sends): each row is written once, when it
// leaves the screen, so the text holds every screen of the run in order.
// Rows leave when the screen is cleared (all of them down to the last that
// holds anything), when the window scrolls (the top row), and at the end
// (what the last screen still shows). A row is its cells' CP437 glyphs in
// UTF-8 (cp437.h), or for a reader in a CP437 locale the PC's own bytes with
// the control range drawn by printable stand-ins (terminal_glyphs.h), blanks
// at its end cut, and a line feed; colours and the cursor are not written.
// Pure: the text is built here and written by the display
// (posix_plain_text_display.h).
//
// Asked for the report alone (quotaman -q), only the rows of the report
// itself are written (PcScreen::holdsReport: each page's header, its detail
// lines, the count line), at the same moments, in the same order: the dialog,
// the title and closing screens and the prompts are left out.
#pragma once

#include <string>
#include <vector>

#include "console/pc_screen.h"

namespace quotaman {

enum class TranscriptRows {
  Every,       // every row that leaves the screen
  ReportOnly,  // the rows of the report itself
};

// The character set of the text.
enum class TextCharset { Utf8, Cp437 };

// Lines of screen bytes that follow the rows in the text (the history's
// after the quiet text's count line), each byte drawn as the rows' are and
// each line ended by a line feed, its blanks kept.
std::string plainTextLines(const std::vector<std::string>& lines, TextCharset charset);

class PlainTextTranscript {
 public:
  explicit PlainTextTranscript(TranscriptRows rows = TranscriptRows::Every,
                               TextCharset charset = TextCharset::Utf8)
      : rows_(rows), charset_(charset) {}

  // The rows that have left the screen since the last call, found from the
  // screen's count of clears and scrolls; empty when none has. The console
  // shows the screen after every item, so at most a few rows, all of them
  // above the cursor of the last call, leave between two calls.
  std::string update(const PcScreen& screen);

  // The last update, then every row the screen still shows, down to the
  // last that holds anything: the end of the run.
  std::string finish(const PcScreen& screen);

 private:
  void appendRow(std::string& out, const PcScreen& screen, int row) const;
  void appendShownRows(std::string& out, const PcScreen& screen) const;

  TranscriptRows rows_;
  TextCharset charset_;
  PcScreen last_;
};

}  // namespace quotaman
