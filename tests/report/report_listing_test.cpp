// The callers listed beside the report: each listed detail line is the line
// the printer gets, the ratio a number only where it fits its field, and the
// texts the files take from the header, the trailer and the menu are the
// ones those print.
#include "report/report_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/detail_line.h"
#include "report/printer_pager.h"
#include "report/report_header.h"
#include "report/report_rig.h"
#include "report/report_trailer.h"
#include "run/report_menu.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

TEST(ReportListing, ListedLineIsThePrintedLine) {
  struct Case {
    const char* name;
    float recordNumber;
    UserFields fields;
    float userRatio;
    std::string ratioText;
    std::optional<float> printedRatio;
  };
  const std::vector<Case> cases = {
      {"fits", 12, {"DORA HEMLOCK", 20, 87, 3, 45}, 15, "15", 15},
      {"one digit", 7, {"DORA HEMLOCK", 20, 87, 3, 15}, 5, " 5", 5},
      {"99 just fits", 8, {"DORA HEMLOCK", 20, 87, 1, 99}, 99, "99", 99},
      {"150 overflows", 1, {"DORA HEMLOCK", 10, 5, 0, 150}, 150, "%150 ", std::nullopt},
      {"-9 fits", 2, {"DORA HEMLOCK", 10, 5, -1, 9}, -9, "-9", -9},
      {"-10 overflows", 3, {"DORA HEMLOCK", 10, 5, -1, 10}, -10, "%-10 ", std::nullopt},
      {"control bytes kept", 4, {std::string("\x01\x1B[2J\x07\xDB"), 10, 5, 1, 50}, 50, "50", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("P");
    const UserRecord record = userRecord(c.fields);
    DetailLine(rig.output, c.recordNumber, record, c.userRatio);
    const ListedCaller listed = listCaller(c.recordNumber, record, c.userRatio);

    EXPECT_EQ(rig.devices.printed(), listed.detailText() + "\r\n\r\n");
    EXPECT_EQ(listed.recordNumber, static_cast<int>(c.recordNumber));
    EXPECT_EQ(listed.userName, std::string(record.userName()));
    EXPECT_EQ(listed.securityLevel, c.fields.securityLevel);
    EXPECT_EQ(listed.uploads, c.fields.uploads);
    EXPECT_EQ(listed.downloads, c.fields.downloads);
    EXPECT_EQ(listed.ratioText, c.ratioText);
    EXPECT_EQ(listed.printedRatio(), c.printedRatio);
  }
}

// The words of each report are the menu's own: the menu's rows 6 to 8 are
// "    N.  " and the words.
TEST(ReportListing, MenuWordsAreTheMenusLines) {
  struct Case {
    const char* name;
    float ratioLimit;
  };
  for (const Case& c : std::vector<Case>{{"limit 10", 10}, {"limit 3.3", 3.3F}, {"limit 0", 0}}) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.keyboard.typeLine("1");
    ReportSettings settings;
    settings.ratioLimit = c.ratioLimit;
    ReportChoice choice;
    ReportMenu::chooseReport(rig.console, settings, choice);
    const PcScreen& screen = rig.console.screen();
    EXPECT_EQ(rowText(screen, 6),
              "    1.  " + reportMenuWords(ReportName::Violators, c.ratioLimit));
    EXPECT_EQ(rowText(screen, 7), "    2.  " + reportMenuWords(ReportName::LowUsers, c.ratioLimit));
    EXPECT_EQ(rowText(screen, 8), "    3.  " + reportMenuWords(ReportName::NewUsers, c.ratioLimit));
  }
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item;
  return text;
}

// The header's settings and column lines, and the trailer's count line, as
// the printer gets them, against the texts the files are given.
TEST(ReportListing, HeaderAndTrailerTextsAreThePrintedOnes) {
  struct Case {
    const char* name;
    float ratioLimit;
    ReportChoice choice;
    float recordsScanned;
  };
  const std::vector<Case> cases = {
      {"violators, limit 10", 10, {1, ""}, 57},
      {"LOW users", 10, {2, lowUsersTitle}, 0},
      {"NEW users, limit 2.5", 2.5F, {3, newUsersTitle}, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRig rig("P", false, c.ratioLimit);
    rig.choice = c.choice;
    PrinterPager::firstHeader(rig.output);
    ReportTrailer(rig.output, c.recordsScanned);
    const std::vector<std::string> lines = printerLines(rig.devices.printed());
    ASSERT_GE(lines.size(), 9U);
    EXPECT_EQ(lines[2], joined(ReportHeader::settingsLineItems(c.ratioLimit, c.choice.reportTitle,
                                                               "12-31-1999", "23:59:58")));
    EXPECT_EQ(lines[6], ReportHeader::columnHeaderText());
    EXPECT_EQ(lines[8], countLineText(c.recordsScanned));
  }
}

}  // namespace
}  // namespace quotaman::testing
