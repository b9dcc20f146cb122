/*
 * Fills a freshly cleared screen from top to bottom with fixed lines, the settings deciding only
 * whether the last block changes colour. Nothing is read from the keyboard, so control goes
 * straight back to the caller with the text still showing.
 */
#include "run/closing_screen.h"

#include "run/screen_lines.h"

namespace quotaman {

void ClosingScreen(Console& console, const ReportSettings& settings) {
  // The makers' names, address, board and number are made up; 555-01xx
  // numbers are set aside for fiction.
  console.clearScreen();
  printEmptyLines(console, 2);
  printLine(console, "This software represents LAMPLIGHT.  If you find it useful, let");
  printLine(console, "us know.  Specific tailored revisions for your system can be");
  printLine(console, "arranged.  Donations or exchange programs ok too!");
  printEmptyLines(console, 2);
  printLine(console, "Inquiry or donations can be sent to:    ");
  printEmptyLines(console, 1);
  printLine(console, "                          Ozzie Quillfeather");
  printLine(console, "                          17 Imaginary Lane");
  printLine(console, "                          Nowhereville, ZZ 00000");
  printEmptyLines(console, 4);
  // The colours change only here because they apply to what is printed afterwards: the 16 lines
  // above keep theirs, and the block starting on row 17 gets the new ones. They are not set back
  // at the end.
  if (settings.colorMode) {
    console.setColors(pcColor::lightMagenta, pcColor::blue);
  }
  printLine(console, "                          Brought to you by:");
  printEmptyLines(console, 1);
  printLine(console, "                          The Make-Believe Lamplight BBS");
  printLine(console, "                           (555) 555-0147");
  printLine(console, "                     Open 24 hours  1200/2400 baud");
}

}  // namespace quotaman
