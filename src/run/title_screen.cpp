#include "run/title_screen.h"

#include "run/screen_lines.h"

namespace quotaman {

void TitleScreen(Console& console, const ReportSettings& settings) {
  auto color = [&](int foreground) {
    if (settings.colorMode) {
      console.setColors(foreground, pcColor::blue);
    }
  };
  // 34 lines in all: the first ten empty ones scroll away, leaving the name
  // on row 3 and the prompt on row 24. The name keeps the colours the
  // colour question left: bright white on blue in colour mode.
  console.clearScreen();
  printEmptyLines(console, 12);
  printLine(console, "                                    QUOTAMAN");
  printEmptyLines(console, 1);
  color(pcColor::yellow);
  printLine(console, "                                    Ver 2.12");
  color(pcColor::lightRed);
  printLine(console, "                            a LAMPLIGHT presentation");
  printEmptyLines(console, 4);
  color(pcColor::lightMagenta);
  printLine(console, "                        For PcBoard (R) - Version 14.0");
  console.printText(OutputDevice::Screen,
                    "            Run this program within the directory of your ");
  printLine(console, "USERS file");
  printEmptyLines(console, 4);
  color(pcColor::lightGreen);
  printLine(console, "                          Conceived by Ozzie Quillfeather");
  printEmptyLines(console, 1);
  printLine(console, "                          Written by Tamsin Wobblestone");
  printLine(console, "                                 and Barnaby Fizzwick");
  printEmptyLines(console, 3);
  console.inputText(titlePrompt, PromptForm::Plain);
  console.clearScreen();
}

}  // namespace quotaman
