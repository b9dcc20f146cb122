// The screen as plain text: each row written once, as it leaves the screen.
#include "terminal/plain_text_transcript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quotaman {
namespace {

// Every byte goes to the screen as a glyph, 0A included, so this never ends a row by itself except
// by wrapping; line() does that through endLine. A literal given as text stops at its first NUL,
// which is why the tests write NUL cells with putCharacter(0).
void put(PcScreen& screen, std::string_view text) {
  for (const char c : text) {
    screen.putCharacter(static_cast<std::uint8_t>(c));
  }
}

void line(PcScreen& screen, std::string_view text) {
  put(screen, text);
  screen.endLine();
}

// A line, then the update the console's display gets after every item.
std::string shownLine(PcScreen& screen, PlainTextTranscript& transcript, std::string_view text) {
  // Updating after each line means at most a few rows leave between two updates. Cases about
  // several scrolls at once, or about a clear, call put, line and update themselves.
  line(screen, text);
  return transcript.update(screen);
}

// Each case joins everything that update and finish return, so a row written twice or out of order
// shows in the comparison. Where a case ends without finish, the rows still on the screen are
// absent from the expected text.
TEST(PlainTextTranscript, WritesEachRowOnceAsItLeavesTheScreen) {
  struct Case {
    const char* name;
    // Plays on the screen, calling update as the console would show it.
    std::function<std::string(PcScreen&, PlainTextTranscript&)> play;
    std::string expected;
    TextCharset charset = TextCharset::Utf8;
  };
  const Case cases[] = {
      {"nothing leaves while the screen fills",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out;
         for (int row = 1; row <= 23; ++row) {
           out += shownLine(s, t, "row " + std::to_string(row));
         }
         // put and not line: the screen has 24 rows, and ending the last one would scroll row 1
         // away.
         put(s, "row 24, the cursor at its end");
         return out + t.update(s);
       },
       ""},
      {"a clear writes the rows down to the last that holds anything",
       [](PcScreen& s, PlainTextTranscript& t) {
         line(s, "first   ");
         line(s, "");
         line(s, "  third");
         // Ends a fourth, empty row. It lies below the last row with text and is not written,
         // whereas the empty second row is kept because the third follows it.
         s.endLine();
         std::string out = t.update(s);
         s.clear();
         return out + t.update(s);
       },
       "first\n\n  third\n"},
      {"a cleared screen that held nothing writes nothing",
       [](PcScreen& s, PlainTextTranscript& t) {
         s.endLine();
         std::string out = t.update(s);
         s.clear();
         return out + t.update(s);
       },
       ""},
      {"each scroll writes the top row, empty ones too",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out = shownLine(s, t, "");
         out += shownLine(s, t, "second");
         for (int row = 3; row <= 23; ++row) {
           out += shownLine(s, t, "row " + std::to_string(row));
         }
         put(s, "row 24");
         out += t.update(s);
         // Row 24 is ended, so the empty first row leaves as a bare newline. The line after it is
         // written on row 24 too, and its end pushes out "second"; the rows from 3 on stay and are
         // not expected.
         s.endLine();  // the first scroll
         out += t.update(s);
         return out + shownLine(s, t, "scrolls again");
       },
       "\nsecond\n"},
      {"rows scrolled between two updates come out in order",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out;
         for (int row = 1; row <= 24; ++row) {
           out += shownLine(s, t, "row " + std::to_string(row));
         }
         // A prompt longer than two rows, written with no update between.
         put(s, std::string(200, 'x'));
         // Ending row 24 in the loop has already sent out row 1. The 200 glyphs fill the bottom
         // row and wrap after 80 and after 160, scrolling twice, so this single update must return
         // both row 2 and row 3.
         return out + t.update(s);
       },
       "row 1\nrow 2\nrow 3\n"},
      {"a row wrapped at column 80 is two rows",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out = shownLine(s, t, std::string(80, 'a') + "b");
         s.clear();
         return out + t.update(s);
       },
       std::string(80, 'a') + "\nb\n"},
      {"the end writes what the screen still shows",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out = shownLine(s, t, "gone");
         s.clear();
         out += t.update(s);
         line(s, "left on the screen");
         put(s, "Do you want color (Y or N) ? ");
         return out + t.finish(s);
       },
       "gone\nleft on the screen\nDo you want color (Y or N) ?\n"},
      {"the end writes nothing twice",
       [](PcScreen& s, PlainTextTranscript& t) {
         std::string out;
         for (int row = 1; row <= 30; ++row) {
           out += shownLine(s, t, "row " + std::to_string(row));
         }
         return out + t.finish(s);
       },
       [] {
         std::string rows;
         for (int row = 1; row <= 30; ++row) rows += "row " + std::to_string(row) + "\n";
         return rows;
       }()},
      {"the PC's glyphs in UTF-8; a NUL is a blank, cut at the end like one",
       [](PcScreen& s, PlainTextTranscript& t) {
         // The last glyph, FF, is a no-break space and survives at the end of the row; the NUL,
         // blank and NUL written after it are cut.
         put(s, "\x01 \xC9\xCD\xBB \xE1\xFF");
         s.putCharacter(0);
         s.putCharacter(' ');
         s.putCharacter(0);
         return t.finish(s);
       },
       "\u263A \u2554\u2550\u2557 \u00DF\u00A0\n"},
      {"in a CP437 locale the PC's own bytes, the control range by printable ones",
       [](PcScreen& s, PlainTextTranscript& t) {
         // The 0A is a cell like the others and comes out as DB, so the only newline in the output
         // is the one that ends the row.
         put(s, "\x01 \xC9\xCD\xBB \xE1\xFF \x1B\x7F\x0A");
         s.putCharacter(0);
         s.putCharacter(' ');
         s.putCharacter(0);
         return t.finish(s);
       },
       // terminal_glyphs.h: 01 by O, ESC by <, DEL by ^, LF by the full block.
       "O \xC9\xCD\xBB \xE1\xFF <^\xDB\n", TextCharset::Cp437},
      {"colours are not written",
       [](PcScreen& s, PlainTextTranscript& t) {
         s.setAttribute(0x1F);
         // Clearing in a colour leaves cells without text, so the next update has no row to write.
         s.clear();
         std::string out = t.update(s);
         s.setAttribute(0x9E);
         line(s, "blinking yellow on blue");
         return out + t.finish(s);
       },
       "blinking yellow on blue\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    // The transcript follows one screen from its start, so both are made anew for each case; a
    // screen left over would bring rows the transcript had not seen arrive.
    PlainTextTranscript transcript(TranscriptRows::Every, c.charset);
    EXPECT_EQ(c.play(screen, transcript), c.expected);
  }
}

// The report alone: the rows written while the screen's text was the
// report, at the moments they leave the screen, and no other.
TEST(PlainTextTranscript, TheReportAloneIsTheRowsWrittenAsTheReport) {
  // The switch back to Dialog comes after the line has been ended, so that even an empty report
  // row, which has no glyph to carry the mark, is finished while the text is still the report's.
  // The cases below rely on this for their blank row.
  const auto report = [](PcScreen& s, std::string_view text) {
    s.setText(ScreenText::Report);
    line(s, text);
    s.setText(ScreenText::Dialog);
  };
  struct Case {
    const char* name;
    std::function<std::string(PcScreen&, PlainTextTranscript&)> play;
    std::string expected;
  };
  const Case cases[] = {
      {"the dialog around the report is left out, empty report rows kept",
       [&](PcScreen& s, PlainTextTranscript& t) {
         line(s, "a question ? 10");
         report(s, "a header");
         report(s, "");
         report(s, "   1  CALLER");
         line(s, "");
         put(s, "Press ENTER for page no.");
         std::string out = t.update(s);
         s.clear();
         return out + t.update(s);
       },
       "a header\n\n   1  CALLER\n"},
      {"text after the report on its row is the report's",
       [&](PcScreen& s, PlainTextTranscript& t) {
         s.setText(ScreenText::Report);
         put(s, "a count line");
         // The row began as report and ends as dialog. Rows are written whole, so the full stop
         // comes out with the count.
         s.setText(ScreenText::Dialog);
         put(s, ".");
         return t.finish(s);
       },
       "a count line.\n"},
      {"the marks scroll with their rows",
       [&](PcScreen& s, PlainTextTranscript& t) {
         std::string out;
         report(s, "report 1");
         for (int row = 2; row <= 24; ++row) {
           out += shownLine(s, t, "dialog " + std::to_string(row));
         }
         report(s, "report 25");  // scrolls "report 1" off the top
         out += t.update(s);
         // Report 25 stands on row 23 once its line has ended, and these five lines lift it to row
         // 18. finish has to find it there by a mark that moved along with it, and leave out the
         // dialog around it.
         for (int row = 26; row <= 30; ++row) {
           out += shownLine(s, t, "dialog " + std::to_string(row));
         }
         return out + t.finish(s);
       },
       "report 1\nreport 25\n"},
      {"a clear forgets the marks",
       [&](PcScreen& s, PlainTextTranscript& t) {
         report(s, "report");
         std::string out = t.update(s);
         s.clear();
         out += t.update(s);
         // This lands on row 1, where the report was. A mark that outlived the clear would let
         // this dialog line into the output.
         line(s, "the closing screen, on the row the report had");
         return out + t.finish(s);
       },
       "report\n"},
      {"a screen without a report writes nothing",
       [&](PcScreen& s, PlainTextTranscript& t) {
         line(s, "Do you want color (Y or N) ?");
         return t.finish(s);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcScreen screen;
    PlainTextTranscript transcript(TranscriptRows::ReportOnly);
    EXPECT_EQ(c.play(screen, transcript), c.expected);
  }
}

// These lines do not come from a screen, so unlike its rows they keep their trailing blanks, and
// an empty line at the end still gives a newline. An empty list gives no text at all.
TEST(PlainTextTranscript, LinesAfterTheRowsAreDrawnAsTheRowsAre) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    TextCharset charset;
    std::string text;
  };
  // The same two bytes are tried in both charsets: in UTF-8 each becomes three bytes, while in
  // CP437 CD passes through unchanged and 10, in the control range, is replaced by a printable
  // character.
  const Case cases[] = {
      {"none", {}, TextCharset::Utf8, ""},
      {"ASCII as it is, blanks kept", {"New  2 ", ""}, TextCharset::Utf8, "New  2 \n\n"},
      {"PC glyphs in UTF-8", {"\xCD\x10"}, TextCharset::Utf8, "\xE2\x95\x90\xE2\x96\xBA\n"},
      {"PC bytes in CP437, the control range by stand-ins",
       {"\xCD\x10"},
       TextCharset::Cp437,
       "\xCD>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainTextLines(c.lines, c.charset), c.text);
  }
}

}  // namespace
}  // namespace quotaman
