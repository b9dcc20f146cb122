// The bulletin: its lines, each form's bytes, and what a caller's terminal
// is never sent (a line it would wrap, a raw control byte, a form feed, a
// clear, a colour left set).
#include "exports/bulletin.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exports/listing_samples.h"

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
      "                      SEARCH FOR USERS BELOW  10 :1 RATIO",
      "Users Ratio >  10 :1      AS OF 03-05-1999, 14:07:09",
      "",
      columns,
      "",
      "   3  MAGDA FIZZLEWICK            0      45      10    45:1      12",
      "   9  HORATIO PLINKETT           15     150      30    10:1      91",
      "  14  FERDINAND SPROCKETT         4      96      10    24:1      63",
      "  21  WILBUR                      0     150      30    %150 :1       5",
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

// Names as stored, with their control bytes shown by look-alikes; a detail
// line of 80 columns or more (counts that read as negative) carries its
// last item over, as the printer does, so no line passes 79.
TEST(Bulletin, NamesAndLongLines) {
  const ReportListing listing = listingOf({
      {1, {std::string("\x1B[2J\x0C\x07\x1A\x0D\x0A@X4F@USER@"), 10, 5, 1, 50}},
      {2, {"DORA HEMLOCK", 10, -32768, 0, -32768}},
  });
  const std::vector<BulletinLine> lines =
      bulletinLines(listing, sampleTime(), BulletinOrder::Report);
  ASSERT_EQ(lines.size(), 10U);
  EXPECT_EQ(lines[5].text.substr(6, 25),
            std::string("<[2J\xFE\xF9>\xFE\xDB@X4F@USER@") + std::string(6, ' '));
  EXPECT_EQ(lines[6].text, "   2  DORA HEMLOCK" + std::string(13, ' ') +
                               "   0    %-32768       10    %-32768 :1    ");
  EXPECT_EQ(lines[7].text, "%-32768 ");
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

// PCBoard reads "@X" codes and "@...@" macros anywhere: an "@" of a name is
// followed by the line's own colour, so the name's text shows as stored.
TEST(Bulletin, PcBoardAtSignsOfNamesStayText) {
  const std::vector<BulletinLine> lines = {{0x1E, "A@X4FB@USER@"}};
  const std::string bytes = bulletinBytes(lines, BulletinFormat::PcBoard);
  EXPECT_EQ(bytes, "@X1EA@@X1EX4FB@@X1EUSER@@X1E" + std::string(67, ' ') + "\r\n@X07");
}

}  // namespace
}  // namespace quotaman::testing
