/*
 * Shows the three report choices and stores the number typed, plus a title for two of them. It
 * needs the ratio limit already settled, since the first choice displays it.
 */
#include "run/report_menu.h"

#include "run/screen_lines.h"

namespace quotaman {

namespace ReportMenu {

void chooseReport(Console& console, const ReportSettings& settings, ReportChoice& choice) {
  constexpr auto Screen = OutputDevice::Screen;
  console.clearScreen();
  printEmptyLines(console, 2);
  printLine(console, "ENTER REPORT FORMAT:");
  printEmptyLines(console, 2);
  console.printText(Screen, "    1.  SEARCH FOR USERS BELOW ");
  // The number form brings its own blanks: a limit of 10 shows as "BELOW  10 :1 RATIO".
  console.printNumber(Screen, settings.ratioLimit);
  console.printText(Screen, ":1 RATIO");
  console.endLine(Screen);
  printLine(console, "    2.  LOW USERS  who now meet required ratio");
  printLine(console, "    3.  NEW USERS  who have upload a least 1 file");
  printEmptyLines(console, 3);
  choice.reportKind = console.inputNumber(selectionQuestion, PromptForm::Question);
  // A selection such as 1 or 7 passes both tests and leaves reportTitle as it was.
  if (choice.reportKind == 2) {
    choice.reportTitle = lowUsersTitle;
  }
  if (choice.reportKind == 3) {
    choice.reportTitle = newUsersTitle;
  }
}

}  // namespace ReportMenu

}  // namespace quotaman
