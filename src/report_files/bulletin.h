// The report as a display file for the board's callers: a bulletin. Three
// forms of the same lines:
//
//   PcBoard  colours as PCBoard's @X codes: "@X" + background digit +
//            foreground digit in hex ("@X1E" yellow on blue); the board
//            turns them into ANSI for callers in graphics mode and drops
//            them for the others, so one file serves both.
//   Ansi     colours as ANSI SGR sequences (ESC [ 0 ; 1 ; 33 ; 44 m), as
//            other board software shows .ans files.
//   Plain    the text alone.
//   Html     a web page of the same lines (bulletin_page.h).
//
// The board shows each of its forms through its one display-file reader,
// which takes "@X" codes and "@...@" macros anywhere; no "@" of the list's
// lines (a caller's name) begins one: the colour forms follow it by the
// line's own colour, the plain form shows it as the PC's small "a" (0xA6).
//
// The lines: a title saying what the list is, its settings line with the
// date and time, the column header, one detail line per caller as the
// report prints it (a number in full where the report prints its overflow
// form), the rule and the count line. Every line is at
// most 79 columns, so that a caller's 80-column terminal never wraps it, and
// ends in CR LF; the bytes are the PC's character set, the names as stored
// with their control bytes shown by look-alikes (caller_name.h). The colour
// forms paint each line in the screen report's colours, 79 columns wide,
// and end by putting the colour back (ESC [ 0 m, @X07). No form feed, page
// prompt or screen clear: the board pages the file itself.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_listing.h"
#include "report_files/byte_stream.h"
#include "report_files/listing_marks.h"

namespace quotaman {

// Html: one page of its own for the board's web site (bulletin_page.h).
enum class BulletinFormat { PcBoard, Ansi, Plain, Html };
// The report's order, or the highest ratio first with ties by record number.
enum class BulletinOrder { Report, Ratio };

inline constexpr int bulletinColumns = 79;

// The form a name asks for: ".ans" ANSI, ".txt" and ".asc" plain, ".html"
// and ".htm" a web page, any other (BLT1, RATIOS.PCB) PCBoard; the ending in
// any case.
BulletinFormat bulletinFormatForName(std::string_view path);

// One line of the bulletin before it is put into a form: its PC colour
// attribute and its text.
struct BulletinLine {
  std::uint8_t attribute = 0;
  std::string text;
  friend bool operator==(const BulletinLine&, const BulletinLine&) = default;
};

// What the sysop makes of the list: its title (in the PC's character set,
// at most 79 columns; by default what the list is, defaultBulletinTitle),
// and how many callers of the bulletin's order it shows at most.
struct BulletinShape {
  std::optional<std::string> title;
  std::optional<int> limit;
  friend bool operator==(const BulletinShape&, const BulletinShape&) = default;
};

// "Callers above the 10:1 ratio", "LOW callers within the 10:1 ratio who
// have uploaded", "NEW callers who have uploaded at least 1 file".
std::string defaultBulletinTitle(const ReportListing& listing);

// The lines: the title, centred; the settings line; the column header; the
// callers in the bulletin's order, each numeric field in full where the
// report prints its overflow form ("150:1", not "%150 :1") with the columns
// after it where they were; with a limit, a line saying how many more there
// are; with exempt callers asked for, a line saying how many were left out;
// the rule and the count line. With the history's marks, the column header
// gains SINCE, each detail line its mark (NEW, or the date of the first run
// that listed the caller), and the count line is followed by the history's
// lines (listing_marks.h).
std::vector<BulletinLine> bulletinLines(const ReportListing& listing, const std::tm& when,
                                        BulletinOrder order, const BulletinShape& shape = {},
                                        const ListingMarks* marks = nullptr);

// A caller's detail line as the bulletin shows it (name bytes as stored).
std::vector<std::string> bulletinDetailItems(const ListedCaller& caller);
std::string bulletinBytes(const std::vector<BulletinLine>& lines, BulletinFormat format);
// The same lines one at a time, as they are made.
void forEachBulletinLine(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                         const BulletinShape& shape,
                         const std::function<void(const BulletinLine&)>& line,
                         const ListingMarks* marks = nullptr);
// bulletinBytes of those lines, made line by line to a sink (not the web
// page, bulletin_page.h); whether it took everything.
bool writeBulletin(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                   BulletinFormat format, const BulletinShape& shape, const ByteSink& sink,
                   const ListingMarks* marks = nullptr);

// Items laid out on lines of at most `width` columns by the console's
// line-width rule: an item that does not fit into the rest of a line
// starts the next one, whole; one longer than a line is cut into lines.
std::vector<std::string> layOutItems(const std::vector<std::string>& items, int width);

}  // namespace quotaman
