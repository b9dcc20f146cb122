#include "run/closing_screen.h"

#include "run/screen_lines.h"

namespace quotaman {

void ClosingScreen::show() {
  // The makers' names, address, board and number are made up; 555-01xx
  // numbers are set aside for fiction.
  console_.clearScreen();
  printEmptyLines(console_, 2);
  printLine(console_, "This software represents LAMPLIGHT.  If you find it useful, let");
  printLine(console_, "us know.  Specific tailored revisions for your system can be");
  printLine(console_, "arranged.  Donations or exchange programs ok too!");
  printEmptyLines(console_, 2);
  printLine(console_, "Inquiry or donations can be sent to:    ");
  printEmptyLines(console_, 1);
  printLine(console_, "                          Ozzie Quillfeather");
  printLine(console_, "                          17 Imaginary Lane");
  printLine(console_, "                          Nowhereville, ZZ 00000");
  printEmptyLines(console_, 4);
  if (settings_.colorMode) {
    console_.setColors(13, 1);
  }
  printLine(console_, "                          Brought to you by:");
  printEmptyLines(console_, 1);
  printLine(console_, "                          The Make-Believe Lamplight BBS");
  printLine(console_, "                           (555) 555-0147");
  printLine(console_, "                     Open 24 hours  1200/2400 baud");
}

}  // namespace quotaman
