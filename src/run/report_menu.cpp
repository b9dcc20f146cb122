#include "run/report_menu.h"

#include "run/screen_lines.h"

namespace quotaman {

void ReportMenu::chooseReport() {
  constexpr auto Screen = OutputDevice::Screen;
  console_.clearScreen();
  printEmptyLines(console_, 2);
  printLine(console_, "ENTER REPORT FORMAT:");
  printEmptyLines(console_, 2);
  console_.printText(Screen, "    1.  SEARCH FOR USERS BELOW ");
  console_.printNumber(Screen, settings_.ratioLimit);
  console_.printText(Screen, ":1 RATIO");
  console_.endLine(Screen);
  printLine(console_, "    2.  LOW USERS  who now meet required ratio");
  printLine(console_, "    3.  NEW USERS  who have upload a least 1 file");
  printEmptyLines(console_, 3);
  choice_.reportKind = console_.inputNumber("ENTER YOUR SELECTION  (1,2,3) ", PromptForm::Question);
  if (choice_.reportKind == 2) {
    choice_.reportTitle = lowUsersTitle;
  }
  if (choice_.reportKind == 3) {
    choice_.reportTitle = newUsersTitle;
  }
}

}  // namespace quotaman
