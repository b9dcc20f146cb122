// The bulletin: its lines, each form's bytes, and what a caller's terminal
// is never sent (a line it would wrap, a raw control byte, a form feed, a
// clear, a colour left set).
#include "report_files/bulletin.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report_files/bulletin_page.h"
#include "report_files/listing_samples.h"
#include "report_files/report_files.h"

namespace quotaman::testing {
namespace {

const std::string columns =
    " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         ";

std::vector<std::pair<int, UserFields>> sampleCallers() {
  return {
      {3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}},
      {9, {"HORATIO PLINKETT", 30, 91, 15, 150}},
      {14, {"FERDINAND SPROCKETT", 10, 63, 4, 96}},
      {21, {"WILBUR", 30, 5, 0, 150}},
  };
}

TEST(Bulletin, FormatByName) {
  struct Case {
    const char* name;
    BulletinFormat format;
  };
  const std::vector<Case> cases = {
      {"BLT1", BulletinFormat::PcBoard},
      {"RATIOS.PCB", BulletinFormat::PcBoard},
      {"ratios.ans", BulletinFormat::Ansi},
      {"RATIOS.ANS", BulletinFormat::Ansi},
      {"ratios.txt", BulletinFormat::Plain},
      {"RATIOS.ASC", BulletinFormat::Plain},
      {"/srv/pcb/gen/BLT1G", BulletinFormat::PcBoard},
      {"dir.ans/BLT1", BulletinFormat::PcBoard},
      {"ans", BulletinFormat::PcBoard},
      {"ratios.html", BulletinFormat::Html},
      {"/srv/www/RATIOS.HTM", BulletinFormat::Html},
      {"ratios.html.txt", BulletinFormat::Plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bulletinFormatForName(c.name), c.format);
  }
}

TEST(Bulletin, ItemsLaidOutByTheLineWidthRule) {
  struct Case {
    const char* name;
    std::vector<std::string> items;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"fits", {"ab", "cd"}, 4, {"abcd"}},
      {"next item starts a new line whole", {"abc", "de"}, 4, {"abc", "de"}},
      {"an item longer than a line is cut", {"a", "bcdefghij"}, 4, {"a", "bcde", "fghi", "j"}},
      {"no items: one empty line", {}, 4, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layOutItems(c.items, c.width), c.lines);
  }
}

TEST(Bulletin, LinesInReportOrder) {
  const std::vector<BulletinLine> lines =
      bulletinLines(listingOf(sampleCallers()), sampleTime(), BulletinOrder::Report);
  std::vector<std::string> texts;
  for (const BulletinLine& line : lines) texts.push_back(line.text);
  const std::vector<std::string> expected = {
      "                         Callers above the 10:1 ratio",
      "Users Ratio >  10 :1      AS OF 03-05-1999, 14:07:09",
      "",
      columns,
      "",
      "   3  MAGDA FIZZLEWICK            0      45      10    45:1      12",
      "   9  HORATIO PLINKETT           15     150      30    10:1      91",
      "  14  FERDINAND SPROCKETT         4      96      10    24:1      63",
      "  21  WILBUR                      0     150      30   150:1       5",
      std::string(79, '_'),
      " 60  USER records scanned.",
  };
  EXPECT_EQ(texts, expected);
  // The screen report's colours: the title light magenta on blue, all the
  // rest yellow on blue.
  EXPECT_EQ(lines.front().attribute, 0x1D);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].attribute, 0x1E);
  }
}

TEST(Bulletin, RatioOrder) {
  // Ratios 45, 10, 24, 150, and two ties at 24 and 150: highest first, ties
  // by record number whatever order the report had them in.
  auto callers = sampleCallers();
  callers.push_back({2, {"TIED AT 24", 10, 1, 2, 48}});
  callers.push_back({30, {"TIED AT 150", 10, 1, 1, 150}});
  const std::vector<BulletinLine> lines =
      bulletinLines(listingOf(callers), sampleTime(), BulletinOrder::Ratio);
  std::vector<std::string> numbers;
  for (std::size_t i = 5; i + 2 < lines.size(); ++i) numbers.push_back(lines[i].text.substr(0, 4));
  EXPECT_EQ(numbers, (std::vector<std::string>{"  21", "  30", "   3", "   2", "  14", "   9"}));
}

// Names as stored, with their control bytes shown by look-alikes; counts
// the report prints in their overflow form (those that read as negative)
// in full, in the blanks around them, so the line stays within 79.
TEST(Bulletin, NamesAndLongLines) {
  const ReportListing listing = listingOf({
      {1, {std::string("\x1B[2J\x0C\x07\x1A\x0D\x0A@X4F@USER@"), 10, 5, 1, 50}},
      {2, {"DORA HEMLOCK", 10, -32768, 0, -32768}},
  });
  const std::vector<BulletinLine> lines =
      bulletinLines(listing, sampleTime(), BulletinOrder::Report);
  ASSERT_EQ(lines.size(), 9U);
  EXPECT_EQ(lines[5].text.substr(6, 25),
            std::string("<[2J\xFE\xF9>\xFE\xDB@X4F@USER@") + std::string(6, ' '));
  EXPECT_EQ(lines[6].text,
            "   2  DORA HEMLOCK" + std::string(13, ' ') + "   0  -32768      10 -32768:1 -32768");
}

// What every form must hold to: lines of at most 79 columns ending in CR LF,
// no control byte but those of its colour codes, no form feed or clear, and
// the colour put back at the end.
TEST(Bulletin, EveryFormIsSafeForACallersTerminal) {
  ReportListing listing = listingOf(sampleCallers(), 2);
  listing.callers.push_back(
      listCaller(40, userRecord({std::string("\x1B[2J\x0C\x07@X4F"), 10, 1, 1, 1}), 1));
  const std::vector<BulletinLine> lines =
      bulletinLines(listing, sampleTime(), BulletinOrder::Report);
  struct Case {
    const char* name;
    BulletinFormat format;
    std::regex colourCode;  // removed before the columns are counted
    std::string firstColour;
    std::string end;
  };
  const std::vector<Case> cases = {
      {"PCBoard", BulletinFormat::PcBoard, std::regex("@X[0-9A-F]{2}"), "@X1D", "\r\n@X07"},
      {"ANSI", BulletinFormat::Ansi, std::regex("\x1B\\[[0-9;]*m"), "\x1B[0;1;35;44m",
       "\r\n\x1B[0m"},
      {"plain", BulletinFormat::Plain, std::regex("$^"), "", "scanned.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = bulletinBytes(lines, c.format);
    EXPECT_TRUE(bytes.starts_with(c.firstColour + (c.firstColour.empty() ? "" : " ")));
    EXPECT_TRUE(bytes.ends_with(c.end));
    const std::string text = std::regex_replace(bytes, c.colourCode, "");
    std::size_t lineStart = 0;
    int lineCount = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == '\r') {
        ASSERT_EQ(text.substr(i, 2), "\r\n") << "at " << i;
        EXPECT_LE(i - lineStart, 79U) << "line " << lineCount;
        if (c.format != BulletinFormat::Plain) {
          EXPECT_EQ(i - lineStart, 79U) << "a coloured line is painted 79 wide";
        }
        ++i;
        lineStart = i + 1;
        ++lineCount;
        continue;
      }
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int{byte} << " at " << i;
    }
    EXPECT_EQ(lineCount, static_cast<int>(lines.size()));
  }
}

// A board shows every form through its one display-file reader, which
// reads "@X" codes and "@...@" macros (@CLS@, @PAUSE@, @HANGUP@, @POS:70@)
// anywhere: no "@" of a name may begin one. The colour forms follow it by
// the line's own colour, so the name shows as stored; the plain form has
// no code to do that with and shows it as the PC's small "a" (0xA6).
TEST(Bulletin, AtSignsOfNamesBeginNoCodeInAnyForm) {
  const std::vector<BulletinLine> lines = {{0x1E, "A@X4FB@HANGUP@@POS:70@"}};
  struct Case {
    const char* name;
    BulletinFormat format;
    std::string bytes;
  };
  const std::string ansi = "\x1B[0;1;33;44m";
  const std::vector<Case> cases = {
      {"PCBoard", BulletinFormat::PcBoard,
       "@X1EA@@X1EX4FB@@X1EHANGUP@@X1E@@X1EPOS:70@@X1E" + std::string(57, ' ') + "\r\n@X07"},
      {"ANSI", BulletinFormat::Ansi,
       ansi + "A@" + ansi + "X4FB@" + ansi + "HANGUP@" + ansi + "@" + ansi + "POS:70@" + ansi +
           std::string(57, ' ') + "\r\n\x1B[0m"},
      {"plain", BulletinFormat::Plain, "A\xA6X4FB\xA6HANGUP\xA6\xA6POS:70\xA6\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bulletinBytes(lines, c.format), c.bytes);
  }
}

// The title says what the list is, for each report and limit, or is the
// sysop's own; either is centred on the first line.
TEST(Bulletin, Titles) {
  struct Case {
    const char* name;
    ReportKind kind;
    float limit;
    std::optional<std::string> title;
    std::string first;
  };
  const std::vector<Case> cases = {
      {"violators", 1, 10, std::nullopt, "Callers above the 10:1 ratio"},
      {"another limit", 1, 3.5F, std::nullopt, "Callers above the 3.5:1 ratio"},
      {"any other report number", 7, 99, std::nullopt, "Callers above the 99:1 ratio"},
      {"LOW users", 2, 10, std::nullopt, "LOW callers within the 10:1 ratio who have uploaded"},
      {"NEW users", 3, 10, std::nullopt, "NEW callers who have uploaded at least 1 file"},
      {"the sysop's", 1, 10, "The Marsh BBS: our 20 leechiest", "The Marsh BBS: our 20 leechiest"},
      {"79 columns", 1, 10, std::string(79, 'T'), std::string(79, 'T')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportListing listing = listingOf(sampleCallers(), c.kind);
    listing.ratioLimit = c.limit;
    const std::vector<BulletinLine> lines =
        bulletinLines(listing, sampleTime(), BulletinOrder::Report, {c.title, std::nullopt});
    const std::size_t blanks = (79 - c.first.size()) / 2;
    EXPECT_EQ(lines.front().text, std::string(blanks, ' ') + c.first);
  }
}

// A limit shows the first callers of the bulletin's order and says how many
// more there are; exempt callers asked for are counted on a line of their
// own; the count line stays last.
TEST(Bulletin, LimitAndExemptLines) {
  struct Case {
    const char* name;
    std::optional<int> limit;
    BulletinOrder order;
    int exempted;
    std::vector<std::string> numbers;  // the record numbers listed
    std::vector<std::string> after;    // the lines between the callers and the rule
  };
  const std::vector<Case> cases = {
      {"no limit",
       std::nullopt,
       BulletinOrder::Report,
       ReportListing::noExemption,
       {"   3", "   9", "  14", "  21"},
       {}},
      {"the first two",
       2,
       BulletinOrder::Report,
       ReportListing::noExemption,
       {"   3", "   9"},
       {"      ... and 2 more callers"}},
      {"the worst three",
       3,
       BulletinOrder::Ratio,
       ReportListing::noExemption,
       {"  21", "   3", "  14"},
       {"      ... and 1 more caller"}},
      {"a limit as long as the list",
       4,
       BulletinOrder::Report,
       ReportListing::noExemption,
       {"   3", "   9", "  14", "  21"},
       {}},
      {"exempt callers",
       std::nullopt,
       BulletinOrder::Report,
       2,
       {"   3", "   9", "  14", "  21"},
       {"      Exempt, not listed: 2 callers"}},
      {"none exempt",
       1,
       BulletinOrder::Report,
       0,
       {"   3"},
       {"      ... and 3 more callers", "      Exempt, not listed: 0 callers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportListing listing = listingOf(sampleCallers());
    listing.callersExempted = c.exempted;
    const std::vector<BulletinLine> lines =
        bulletinLines(listing, sampleTime(), c.order, {std::nullopt, c.limit});
    ASSERT_EQ(lines.size(), 5 + c.numbers.size() + c.after.size() + 2);
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < c.numbers.size(); ++i)
      numbers.push_back(lines[5 + i].text.substr(0, 4));
    EXPECT_EQ(numbers, c.numbers);
    std::vector<std::string> after;
    for (std::size_t i = 5 + c.numbers.size(); i + 2 < lines.size(); ++i) {
      after.push_back(lines[i].text);
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(lines[lines.size() - 2].text, std::string(79, '_'));
    EXPECT_EQ(lines.back().text, " 60  USER records scanned.");
  }
}

// A ratio (or a count) the report prints in its overflow form shows in full,
// ending where its field ends (the widest one column further: one blank is
// kept before it), and the columns after it stay where they are.
TEST(Bulletin, OverflowingNumbersInFullInTheirColumns) {
  struct Case {
    const char* name;
    int uploads;
    int downloads;
    std::string ratio;  // as the bulletin shows it, before ":1"
    std::size_t moved;  // how far ":1" moves right
  };
  const std::vector<Case> cases = {
      {"two digits", 1, 99, "99", 0},         {"three", 0, 150, "150", 0},
      {"five", 1, 32767, "32767", 0},         {"negative", 1, -10, "-10", 0},
      {"the lowest", 1, -32768, "-32768", 1},
  };
  const std::string normal = listCaller(1, userRecord({"A", 10, 5, 1, 50}), 50).detailText();
  const std::size_t ratioEnd = normal.find(":1");
  const std::size_t timesEnd = normal.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record is made in the loop: GCC 12 at -O3 warns falsely
    // (-Wmaybe-uninitialized) on a table of records' fields built in place.
    const UserRecord record = userRecord({"A", 10, 5, c.uploads, c.downloads});
    const ListedCaller caller = listCaller(1, record, computeUserRatio(record));
    std::string text;
    for (const std::string& item : bulletinDetailItems(caller)) text += item;
    const std::size_t end = ratioEnd + c.moved;
    EXPECT_EQ(text.find(":1"), end) << text;
    EXPECT_EQ(text.substr(end - c.ratio.size() - 1, c.ratio.size() + 1), " " + c.ratio);
    EXPECT_EQ(text.size(), timesEnd) << "TIMES ON ends in its column";
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_EQ(text.substr(0, 31), normal.substr(0, 31)) << "number and name as they are";
    EXPECT_EQ(text.substr(timesEnd - 4), "   5");
  }
}

// The sysop's header and footer stand byte for byte around the list, in
// every form; the list's own lines keep to 79 columns and CR LF.
TEST(Bulletin, HeaderAndFooterAroundTheList) {
  const ReportListing listing = listingOf(sampleCallers());
  const std::string header = "\x1B[2J\x1B[1;31mTHE MARSH\r\n\xC9\xCD\xBB\r\n";
  const std::string footer = "@X0FPress a key@PAUSE@\r\n\x1A";
  for (const BulletinFormat format :
       {BulletinFormat::PcBoard, BulletinFormat::Ansi, BulletinFormat::Plain}) {
    SCOPED_TRACE(static_cast<int>(format));
    const ReportFileRequest request{ReportFileKind::Bulletin, "BLT1", format,
                                    BulletinOrder::Report};
    BulletinDress dress;
    dress.header = header;
    dress.footer = footer;
    const std::string bytes = reportFileBytes(request, listing, sampleTime(), dress);
    const std::string list =
        bulletinBytes(bulletinLines(listing, sampleTime(), BulletinOrder::Report), format);
    EXPECT_EQ(bytes, header + list + footer);
    EXPECT_EQ(reportFileBytes(request, listing, sampleTime()), list) << "none asked for";
  }
}

TEST(BulletinPage, ThePageAndItsGrid) {
  ReportListing listing = listingOf(sampleCallers());
  listing.callers.push_back(
      listCaller(40, userRecord({std::string("<b>&\"\x01\x1B[2J\xDB"), 10, 1, 1, 50}), 50));
  const std::vector<BulletinLine> lines =
      bulletinLines(listing, sampleTime(), BulletinOrder::Report);
  const std::string page = bulletinPage(lines, "<p>Welcome</p>\n", "<p>Bye</p>\n");
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_NE(page.find("<title>Callers above the 10:1 ratio</title>"), std::string::npos);
  EXPECT_NE(page.find("<body>\n<p>Welcome</p>\n<pre class=\"bulletin\">"), std::string::npos);
  EXPECT_NE(page.find("</pre>\n<p>Bye</p>\n</body>"), std::string::npos);
  // No script, nothing fetched from elsewhere.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // One span per line, 79 cells each, in the line's colours; a name's
  // HTML characters escaped and its bytes as the screen's glyphs.
  const std::regex span("<span class=\"f([0-9]+) b([0-9])\">([^<]*)</span>\n");
  std::size_t count = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), span); it != std::sregex_iterator();
       ++it, ++count) {
    ASSERT_LT(count, lines.size());
    SCOPED_TRACE(count);
    EXPECT_EQ(std::stoi((*it)[1]), lines[count].attribute % 16);
    EXPECT_EQ(std::stoi((*it)[2]), lines[count].attribute / 16);
    // Each entity is one cell.
    const std::string cells =
        std::regex_replace(std::string((*it)[3]), std::regex("&(amp|lt|gt|quot);"), "x");
    std::size_t glyphs = 0;
    for (const char c : cells) glyphs += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(glyphs, 79U);
  }
  EXPECT_EQ(count, lines.size());
  EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
  EXPECT_NE(page.find("\u2588"), std::string::npos) << "0xDB the full block";
  EXPECT_EQ(page.find('\x1B'), std::string::npos);
  EXPECT_EQ(pcColourRgb(1), "#0000AA");
  EXPECT_EQ(pcColourRgb(14), "#FFFF55");
  EXPECT_EQ(pcColourRgb(13), "#FF55FF");
}

}  // namespace
}  // namespace quotaman::testing
