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
//
// The lines: the report's name (the menu's words), its settings line with
// the date and time, the column header, one detail line per caller exactly
// as the report prints it, the rule and the count line. Every line is at
// most 79 columns, so that a caller's 80-column terminal never wraps it, and
// ends in CR LF; the bytes are the PC's character set, the names as stored
// with their control bytes shown by look-alikes (caller_name.h). The colour
// forms paint each line in the screen report's colours, 79 columns wide,
// and end by putting the colour back (ESC [ 0 m, @X07). No form feed, page
// prompt or screen clear: the board pages the file itself.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_listing.h"

namespace quotaman {

enum class BulletinFormat { PcBoard, Ansi, Plain };
// The report's order, or the highest ratio first with ties by record number.
enum class BulletinOrder { Report, Ratio };

inline constexpr int bulletinColumns = 79;

// The form a name asks for: ".ans" ANSI, ".txt" and ".asc" plain, any other
// (BLT1, RATIOS.PCB) PCBoard; the ending in any case.
BulletinFormat bulletinFormatForName(std::string_view path);

// One line of the bulletin before it is put into a form: its PC colour
// attribute and its text.
struct BulletinLine {
  std::uint8_t attribute = 0;
  std::string text;
  friend bool operator==(const BulletinLine&, const BulletinLine&) = default;
};

std::vector<BulletinLine> bulletinLines(const ReportListing& listing, const std::tm& when,
                                        BulletinOrder order);
std::string bulletinBytes(const std::vector<BulletinLine>& lines, BulletinFormat format);

// Items laid out on lines of at most `width` columns by the console's
// line-width rule: an item that does not fit into the rest of a line
// starts the next one, whole; one longer than a line is cut into lines.
std::vector<std::string> layOutItems(const std::vector<std::string>& items, int width);

}  // namespace quotaman
