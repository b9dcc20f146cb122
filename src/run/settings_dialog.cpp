/*
 * Fills the report settings by question and answer, in two stages that the run driver calls in
 * turn with the title screen between them. Letter answers are checked against fixed lists and
 * asked again until they fit, while numbers are taken as the console returns them, with only the
 * ratio limit capped. The second stage ends in a summary whose answer becomes the return value,
 * and false sends the driver back through both stages with the same settings object.
 */
#include "run/settings_dialog.h"

#include "run/empty_count.h"
#include "run/screen_lines.h"

namespace quotaman::SettingsDialog {

namespace {

constexpr auto Screen = OutputDevice::Screen;

// Both cases of a letter must be listed by the caller, as nothing is folded here. An empty answer
// matches none of the letters used in this dialog.
bool isOneOf(std::string_view answer, std::initializer_list<const char*> letters) {
  for (const char* letter : letters) {
    if (answer == letter) {
      return true;
    }
  }
  return false;
}

// Each answer is stored before it is checked, so a rejected one stays in the settings until the
// next replaces it. The loop's only way out is an accepted letter, which the summary relies on.
void askOutputMode(Console& console, ReportSettings& settings) {
  for (;;) {
    settings.outputMode.letter = console.inputText(outputQuestion, PromptForm::Question);
    if (acceptsOutputAnswer(settings.outputMode.letter)) {
      return;
    }
    printLine(console, "TRY AGAIN. Valid choices are P, S, or B ");
    emptyCount(retryPauseCount);
  }
}

bool showSummaryAndConfirm(Console& console, const ReportSettings& settings) {
  console.clearScreen();
  printEmptyLines(console, 2);
  printLine(console, "You have entered the following:");
  // Tests the stored letter rather than colorMode. askColor lets only these four letters through,
  // so one of the two lines is printed when it has run first.
  if (isOneOf(settings.colorAnswer, {"Y", "y"})) {
    printLine(console, "COLOR mode");
  } else if (isOneOf(settings.colorAnswer, {"N", "n"})) {
    printLine(console, "B/W mode");
  }

  console.printText(Screen, "Search will be for USER's who have above a ");
  console.printNumber(Screen, settings.ratioLimit);
  console.printText(Screen, ":1 ratio");
  console.endLine(Screen);

  const std::string& output = settings.outputMode.letter;
  if (isOneOf(output, {"B", "b"})) {
    printLine(console, "Send output to screen and printer");
  } else if (isOneOf(output, {"P", "p"})) {
    printLine(console, "Send output to printer");
  } else if (isOneOf(output, {"S", "s"})) {
    printLine(console, "Send output to screen");
  }

  console.printText(Screen, "a LOW user - restricted from downloading = LEVEL");
  console.printNumber(Screen, settings.lowLevel);
  console.endLine(Screen);
  console.printText(Screen, "a NEW user - which has limited access    = LEVEL");
  console.printNumber(Screen, settings.newLevel);
  console.endLine(Screen);
  printEmptyLines(console, 1);

  const std::string confirmAnswer = console.inputText(confirmQuestion, PromptForm::Question);
  // Only N or n rejects the summary. Anything else, a bare ENTER included, confirms it, and unlike
  // the other letter questions this one is never asked again.
  return !isOneOf(confirmAnswer, {"N", "n"});
}

}  // namespace

bool acceptsColorAnswer(std::string_view answer) {
  return isOneOf(answer, {"y", "Y", "N", "n"});
}

bool acceptsOutputAnswer(std::string_view answer) {
  return isOneOf(answer, {"P", "S", "B", "p", "s", "b"});
}

void askColor(Console& console, ReportSettings& settings) {
  for (;;) {
    settings.colorAnswer = console.inputText(colorQuestion, PromptForm::Question);
    if (acceptsColorAnswer(settings.colorAnswer)) {
      break;
    }
    printLine(console, "TRY AGAIN, Y or N only!");
  }
  // Set on every pass, so answering N after a restart turns off a colour mode chosen earlier. The
  // later screens read this flag, while the summary reads the letter.
  settings.colorMode = isOneOf(settings.colorAnswer, {"Y", "y"});
  if (settings.colorMode) {
    console.clearScreen();
    console.setColors(pcColor::brightWhite, pcColor::blue);
  }
}

bool askSettings(Console& console, ReportSettings& settings) {
  printLine(console, "USER's maximum downloads allowed for 1 upload");
  settings.ratioLimit = console.inputNumber(ratioQuestion, PromptForm::Question);
  printEmptyLines(console, 2);

  // The echo shows the limit as typed, before the cap.
  console.printText(Screen, "You have entered ");
  console.printNumber(Screen, settings.ratioLimit);
  console.printText(Screen, "  On your BBS you have a ");
  console.printNumber(Screen, settings.ratioLimit);
  console.printText(Screen, ":1 ratio required");
  console.endLine(Screen);
  printEmptyLines(console, 2);
  // With 150 typed, the echo above shows 150, this message follows and 99 is stored, so the
  // summary and the report menu show 99. Exactly 99 passes without the message.
  if (settings.ratioLimit > ratioCap) {
    printLine(console, "99 is as high as we calculate");
    settings.ratioLimit = ratioCap;
  }
  printEmptyLines(console, 1);

  printLine(console, "What SECURITY level represents a LOW USER");
  settings.lowLevel = console.inputNumber(lowLevelQuestion, PromptForm::Question);
  printEmptyLines(console, 1);
  printLine(console, "What SECURITY level represents a NEW USER");
  settings.newLevel = console.inputNumber(newLevelQuestion, PromptForm::Question);
  printEmptyLines(console, 2);

  // Comes after the numeric questions and before the summary, which prints all of these values and
  // so needs every one of them set.
  askOutputMode(console, settings);
  return showSummaryAndConfirm(console, settings);
}

}  // namespace quotaman::SettingsDialog
