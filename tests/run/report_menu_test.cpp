/*
 * Checks the report menu by itself: a line is typed, chooseReport reads it as a number into the
 * choice, and the screen, title and key waits are compared. The ratio limit comes from the
 * settings and appears in the first menu line. An answer that matches no report is stored as it
 * is, with no second question.
 */
#include "run/report_menu.h"

#include <gtest/gtest.h>

#include "support/fake_devices.h"
#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::screenText;

TEST(ReportMenu, ShowsTheThreeReportsWithTheLimit) {
  ConsoleRig rig;
  ReportSettings settings;
  settings.ratioLimit = 99;
  ReportChoice choice;
  rig.keyboard.typeLine("1");
  ReportMenu::chooseReport(rig.console, settings, choice);
  EXPECT_EQ(screenText(rig.console.screen()),
            "\n"
            "\n"
            "ENTER REPORT FORMAT:\n"
            "\n"
            "\n"
            "    1.  SEARCH FOR USERS BELOW  99 :1 RATIO\n"
            "    2.  LOW USERS  who now meet required ratio\n"
            "    3.  NEW USERS  who have upload a least 1 file\n"
            "\n"
            "\n"
            "\n"
            "ENTER YOUR SELECTION  (1,2,3) ? 1");
  // The prompt stands on row 12, so the typed line's Enter leaves the cursor on row 13.
  EXPECT_EQ(rig.console.screen().cursorRow(), 13);
  EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
}

// The number at the front counts: "3rd" gives 3 and "two" gives 0. A title needs exactly 2 or 3,
// so 2.5 gets none.
TEST(ReportMenu, OnlyTwoAndThreeSetATitle) {
  struct Case {
    const char* typed;
    float kind;
    const char* title;
  };
  const Case cases[] = {
      {"1", 1, ""},
      {"2", 2, "    LOW USERS REPORT"},
      {"3", 3, "    NEW USERS REPORT"},
      {" 2", 2, "    LOW USERS REPORT"},
      {"3rd", 3, "    NEW USERS REPORT"},
      {"0", 0, ""},
      {"4", 4, ""},
      {"2.5", 2.5f, ""},
      {"-3", -3, ""},
      {"two", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ConsoleRig rig;
    ReportSettings settings;
    ReportChoice choice;
    rig.keyboard.typeLine(c.typed);
    ReportMenu::chooseReport(rig.console, settings, choice);
    EXPECT_EQ(choice.reportKind, c.kind);
    EXPECT_EQ(choice.reportTitle, c.title);
    // One wait for each character and one for Enter: "2.5" makes 4.
    EXPECT_EQ(rig.keyboard.waits(), static_cast<int>(std::string(c.typed).size()) + 1)
        << "asked once, no message";
  }
}

}  // namespace
}  // namespace quotaman
