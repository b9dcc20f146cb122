#include "run/title_screen.h"

#include "run/screen_lines.h"

namespace quotaman {

void TitleScreen::show() {
  auto colors = [&](int foreground) {
    if (settings_.colorMode) console_.setColors(foreground, 1);
  };
  // 34 lines in all: the first ten empty ones scroll away, leaving the name
  // on row 3 and the prompt on row 24.
  console_.clearScreen();
  printEmptyLines(console_, 12);
  printLine(console_, "                                    QUOTAMAN");
  printEmptyLines(console_, 1);
  colors(14);
  printLine(console_, "                                    Ver 2.12");
  colors(12);
  printLine(console_, "                            a LAMPLIGHT presentation");
  printEmptyLines(console_, 4);
  colors(13);
  printLine(console_, "                        For PcBoard (R) - Version 14.0");
  console_.printText(OutputDevice::Screen,
                     "            Run this program within the directory of your ");
  printLine(console_, "USERS file");
  printEmptyLines(console_, 4);
  colors(10);
  printLine(console_, "                          Conceived by Ozzie Quillfeather");
  printEmptyLines(console_, 1);
  printLine(console_, "                          Written by Tamsin Wobblestone");
  printLine(console_, "                                 and Barnaby Fizzwick");
  printEmptyLines(console_, 3);
  console_.inputText("                           Press ENTER to continue", PromptForm::Plain);
  console_.clearScreen();
}

}  // namespace quotaman
