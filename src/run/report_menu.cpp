/*
 * Draws the numbered menu, with the current ratio limit set into its first line, then stores the
 * number typed and, for two of the reports, a title in the caller's choice.
 */
#include "run/report_menu.h"

#include <string>

#include "console/report_kind.h"
#include "run/screen_lines.h"

namespace quotaman {

namespace ReportMenu {

void chooseReport(Console& console, const ReportSettings& settings, ReportChoice& choice) {
  constexpr auto Screen = OutputDevice::Screen;
  console.clearScreen();
  printEmptyLines(console, 2);
  printLine(console, "ENTER REPORT FORMAT:");
  printEmptyLines(console, 2);
  console.printText(Screen, std::string("    1.  ") + violatorsMenuLead);
  console.printNumber(Screen, settings.ratioLimit);
  console.printText(Screen, violatorsMenuTail);
  console.endLine(Screen);
  printLine(console, std::string("    2.  ") + lowUsersMenuWords);
  printLine(console, std::string("    3.  ") + newUsersMenuWords);
  printEmptyLines(console, 3);
  choice.reportKind = console.inputNumber(selectionQuestion, PromptForm::Question);
  // The number is already stored as typed, with no range check here. Violators leaves reportTitle
  // as it was, so that report relies on what the choice held before.
  switch (reportNameOf(choice.reportKind)) {
    case ReportName::LowUsers:
      choice.reportTitle = lowUsersTitle;
      break;
    case ReportName::NewUsers:
      choice.reportTitle = newUsersTitle;
      break;
    case ReportName::Violators:
      break;
  }
}

}  // namespace ReportMenu

}  // namespace quotaman
