#include "run/settings_dialog.h"

#include "run/empty_count.h"
#include "run/screen_lines.h"

namespace quotaman {

namespace {

constexpr auto Screen = OutputDevice::Screen;

bool isOneOf(const std::string& answer, std::initializer_list<const char*> letters) {
  for (const char* letter : letters) {
    if (answer == letter) {
      return true;
    }
  }
  return false;
}

}  // namespace

void SettingsDialog::askColor() {
  for (;;) {
    settings_.colorAnswer = console_.inputText("Do you want color (Y or N) ", PromptForm::Question);
    if (isOneOf(settings_.colorAnswer, {"y", "Y", "N", "n"})) {
      break;
    }
    printLine(console_, "TRY AGAIN, Y or N only!");
  }
  settings_.colorMode = isOneOf(settings_.colorAnswer, {"Y", "y"});
  if (settings_.colorMode) {
    console_.clearScreen();
    console_.setColors(15, 1);
  }
}

bool SettingsDialog::askSettings() {
  printLine(console_, "USER's maximum downloads allowed for 1 upload");
  settings_.ratioLimit = console_.inputNumber("example:  entering a 10 trasnlates to a 10:1 ratio ",
                                              PromptForm::Question);
  printEmptyLines(console_, 2);

  // The echo shows the limit as typed, before the cap.
  console_.printText(Screen, "You have entered ");
  console_.printNumber(Screen, settings_.ratioLimit);
  console_.printText(Screen, "  On your BBS you have a ");
  console_.printNumber(Screen, settings_.ratioLimit);
  console_.printText(Screen, ":1 ratio required");
  console_.endLine(Screen);
  printEmptyLines(console_, 2);
  if (settings_.ratioLimit > ratioCap) {
    printLine(console_, "99 is as high as we calculate");
    settings_.ratioLimit = ratioCap;
  }
  printEmptyLines(console_, 1);

  printLine(console_, "What SECURITY level represents a LOW USER");
  settings_.lowLevel = console_.inputNumber(
      "example: this user level is restricted from downloading ", PromptForm::Question);
  printEmptyLines(console_, 1);
  printLine(console_, "What SECURITY level represents a NEW USER");
  settings_.newLevel = console_.inputNumber(
      "example: this user level has limited access until they upload", PromptForm::Question);
  printEmptyLines(console_, 2);

  askOutputMode();
  return showSummaryAndConfirm();
}

void SettingsDialog::askOutputMode() {
  for (;;) {
    settings_.outputMode.letter = console_.inputText(
        "Do you want output to Printer, Screen, or Both (P,S,B) ", PromptForm::Question);
    if (isOneOf(settings_.outputMode.letter, {"P", "S", "B", "p", "s", "b"})) {
      return;
    }
    printLine(console_, "TRY AGAIN. Valid choices are P, S, or B ");
    emptyCount(retryPauseCount);
  }
}

bool SettingsDialog::showSummaryAndConfirm() {
  console_.clearScreen();
  printEmptyLines(console_, 2);
  printLine(console_, "You have entered the following:");
  if (isOneOf(settings_.colorAnswer, {"Y", "y"})) {
    printLine(console_, "COLOR mode");
  } else if (isOneOf(settings_.colorAnswer, {"N", "n"})) {
    printLine(console_, "B/W mode");
  }

  console_.printText(Screen, "Search will be for USER's who have above a ");
  console_.printNumber(Screen, settings_.ratioLimit);
  console_.printText(Screen, ":1 ratio");
  console_.endLine(Screen);

  const std::string& output = settings_.outputMode.letter;
  if (isOneOf(output, {"B", "b"})) {
    printLine(console_, "Send output to screen and printer");
  } else if (isOneOf(output, {"P", "p"})) {
    printLine(console_, "Send output to printer");
  } else if (isOneOf(output, {"S", "s"})) {
    printLine(console_, "Send output to screen");
  }

  console_.printText(Screen, "a LOW user - restricted from downloading = LEVEL");
  console_.printNumber(Screen, settings_.lowLevel);
  console_.endLine(Screen);
  console_.printText(Screen, "a NEW user - which has limited access    = LEVEL");
  console_.printNumber(Screen, settings_.newLevel);
  console_.endLine(Screen);
  printEmptyLines(console_, 1);

  const std::string confirmAnswer =
      console_.inputText("Are these choices correct (Y or N ) ", PromptForm::Question);
  return !isOneOf(confirmAnswer, {"N", "n"});
}

}  // namespace quotaman
