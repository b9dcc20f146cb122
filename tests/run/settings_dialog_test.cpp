/*
 * Runs the two halves of the settings dialog without the driver and checks the screens and the
 * stored answers. askColor fills in the colour answer and mode. askSettings then reads the limit,
 * the LOW level, the NEW level, the output letter and the confirmation, in that order, and returns
 * whether the summary was accepted. Both work on the same ReportSettings. The summary takes its
 * mode line from the stored colour answer, so tests that skip askColor and look at that line set
 * the answer themselves.
 */
#include "run/settings_dialog.h"

#include <gtest/gtest.h>

#include "support/fake_devices.h"
#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::rowText;
using testing::screenText;

// Keeps one ReportSettings beside the console, so a test can prepare it before a question and read
// it afterwards.
struct DialogRig : ConsoleRig {
  ReportSettings settings;
  void askColor() { SettingsDialog::askColor(console, settings); }
  bool askSettings() { return SettingsDialog::askSettings(console, settings); }
};

TEST(SettingsDialogColor, AcceptsOnlyTheFourLettersAndRetriesOnTheNextLine) {
  DialogRig rig;
  // "Y " fails because a blank after the letter counts as part of the answer. Blanks in front do
  // not, so "  y" is the first line accepted.
  rig.keyboard.typeLine("yes").typeLine("Y ").typeLine("").typeLine("1").typeLine("  y");
  rig.askColor();
  EXPECT_EQ(rig.settings.colorAnswer, "y") << "leading blanks are dropped";
  EXPECT_TRUE(rig.settings.colorMode);
  // The wait for Enter after "  y" is the last moment the retries can be seen, since a yes clears
  // the screen.
  const PcScreen* asked = rig.display.lastWaitScreenWith("  y");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(screenText(*asked),
            "Do you want color (Y or N) ? yes\n"
            "TRY AGAIN, Y or N only!\n"
            "Do you want color (Y or N) ? Y\n"
            "TRY AGAIN, Y or N only!\n"
            "Do you want color (Y or N) ?\n"
            "TRY AGAIN, Y or N only!\n"
            "Do you want color (Y or N) ? 1\n"
            "TRY AGAIN, Y or N only!\n"
            "Do you want color (Y or N) ?   y");
}

// Attribute 31 is 1 * 16 + 15, bright white on blue. A no leaves both the attribute 7 and the
// question on row 1.
TEST(SettingsDialogColor, YesClearsInBlueAndNoChangesNothing) {
  struct Case {
    const char* answer;
    bool colorMode;
    std::uint8_t attribute;
    const char* rowOne;
  };
  for (const Case& c : {Case{"Y", true, 31, ""}, Case{"y", true, 31, ""},
                        Case{"N", false, 7, "Do you want color (Y or N) ? N"},
                        Case{"n", false, 7, "Do you want color (Y or N) ? n"}}) {
    SCOPED_TRACE(c.answer);
    DialogRig rig;
    rig.keyboard.typeLine(c.answer);
    rig.askColor();
    EXPECT_EQ(rig.settings.colorMode, c.colorMode);
    EXPECT_EQ(rig.console.screen().attribute(), c.attribute);
    EXPECT_EQ(rowText(rig.console.screen(), 1), c.rowOne);
    // The clear happens in the colours still in effect, before 15 on 1.
    EXPECT_EQ(rig.console.screen().cell(25, 80).attribute, 7);
  }
}

TEST(SettingsDialogSettings, TheQuestionsTheEchoAndTheSummary) {
  DialogRig rig;
  // askColor is not run here, and the summary needs this answer to say COLOR mode.
  rig.settings.colorAnswer = "Y";
  rig.keyboard.typeLine("10").typeLine("10").typeLine("20").typeLine("S").typeLine("Y");
  EXPECT_TRUE(rig.askSettings());

  // The summary replaces the questions on the screen, so they are taken from the wait at the last
  // of them.
  const PcScreen* questions = rig.display.lastWaitScreenWith("(P,S,B) ? S");
  ASSERT_NE(questions, nullptr);
  EXPECT_EQ(screenText(*questions),
            "USER's maximum downloads allowed for 1 upload\n"
            "example:  entering a 10 trasnlates to a 10:1 ratio ? 10\n"
            "\n"
            "\n"
            "You have entered  10   On your BBS you have a  10 :1 ratio required\n"
            "\n"
            "\n"
            "\n"
            "What SECURITY level represents a LOW USER\n"
            "example: this user level is restricted from downloading ? 10\n"
            "\n"
            "What SECURITY level represents a NEW USER\n"
            "example: this user level has limited access until they upload? 20\n"
            "\n"
            "\n"
            "Do you want output to Printer, Screen, or Both (P,S,B) ? S");
  EXPECT_EQ(screenText(rig.console.screen()),
            "\n"
            "\n"
            "You have entered the following:\n"
            "COLOR mode\n"
            "Search will be for USER's who have above a  10 :1 ratio\n"
            "Send output to screen\n"
            "a LOW user - restricted from downloading = LEVEL 10\n"
            "a NEW user - which has limited access    = LEVEL 20\n"
            "\n"
            "Are these choices correct (Y or N ) ? Y");
  // The confirmation stands on row 10 and its Enter moves the cursor to row 11.
  EXPECT_EQ(rig.console.screen().cursorRow(), 11);
  EXPECT_EQ(rig.settings.ratioLimit, 10);
  EXPECT_EQ(rig.settings.lowLevel, 10);
  EXPECT_EQ(rig.settings.newLevel, 20);
  EXPECT_EQ(rig.settings.outputMode.letter, "S");
}

// Limits above 99 are stored as 99, so 99.5 becomes 99 and counts as capped, while 99 itself
// passes without a message. There is no lower bound: -5 is kept. Reading stops at the first
// character that is not part of a number, so "10:1" gives 10 and "abc" gives 0.
TEST(SettingsDialogSettings, RatioCap) {
  struct Case {
    const char* typed;
    float limit;
    bool capped;
    const char* echo;
  };
  const Case cases[] = {
      {"100", 99, true, "You have entered  100   On your BBS you have a  100 :1 ratio required"},
      {"99", 99, false, "You have entered  99   On your BBS you have a  99 :1 ratio required"},
      {"99.5", 99, true, "You have entered  99.5   On your BBS you have a  99.5 :1 ratio required"},
      {"abc", 0, false, "You have entered  0   On your BBS you have a  0 :1 ratio required"},
      {"10:1", 10, false, "You have entered  10   On your BBS you have a  10 :1 ratio required"},
      {"-5", -5, false, "You have entered -5   On your BBS you have a -5 :1 ratio required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DialogRig rig;
    rig.keyboard.typeLine(c.typed).typeLine("1").typeLine("2").typeLine("B").typeLine("");
    EXPECT_TRUE(rig.askSettings());
    EXPECT_EQ(rig.settings.ratioLimit, c.limit);
    const PcScreen* questions = rig.display.lastWaitScreenWith("(P,S,B) ? B");
    ASSERT_NE(questions, nullptr);
    // The echo shows the number as typed, before the cap. A positive number has a blank in the
    // place of its sign, hence two blanks before 10 and one before -5.
    EXPECT_EQ(rowText(*questions, 5), c.echo);
    EXPECT_EQ(rowText(*questions, 8), c.capped ? "99 is as high as we calculate" : "");
    // The message on row 8 pushes the next question down from row 9 to row 10.
    EXPECT_EQ(rowText(*questions, c.capped ? 10 : 9), "What SECURITY level represents a LOW USER");
  }
}

TEST(SettingsDialogSettings, OutputModeRetriesUntilALetterFits) {
  DialogRig rig;
  rig.settings.colorAnswer = "N";
  rig.keyboard.typeLine("10").typeLine("10").typeLine("20");
  // The first question is on row 16, and each refusal takes two rows, one for the message and one
  // for the new question. Four refusals put the accepted "b" on row 16 + 4 * 2 = 24.
  rig.keyboard.typeLine("x").typeLine("PS").typeLine("P ").typeLine("").typeLine("b");
  rig.keyboard.typeLine("no");
  EXPECT_TRUE(rig.askSettings());
  // The letter is stored in the case it was typed in, so code that uses it has to accept both.
  EXPECT_EQ(rig.settings.outputMode.letter, "b");
  const PcScreen* retries = rig.display.lastWaitScreenWith("(P,S,B) ? b");
  ASSERT_NE(retries, nullptr);
  const char* retry = "TRY AGAIN. Valid choices are P, S, or B ";
  // The message ends in a blank that belongs to its 40 characters. The screen's own rowText keeps
  // it, whereas the helper would drop it.
  EXPECT_EQ(retries->rowText(17).substr(0, 40), retry);
  EXPECT_EQ(rowText(*retries, 18), "Do you want output to Printer, Screen, or Both (P,S,B) ? PS");
  EXPECT_EQ(rowText(*retries, 24), "Do you want output to Printer, Screen, or Both (P,S,B) ? b");
  EXPECT_EQ(rowText(rig.console.screen(), 6), "Send output to screen and printer");
}

TEST(SettingsDialogSettings, SummaryLinesFollowTheAnswers) {
  struct Case {
    const char* colorAnswer;
    const char* output;
    const char* modeLine;
    const char* outputLine;
  };
  const Case cases[] = {
      {"n", "P", "B/W mode", "Send output to printer"},
      {"N", "p", "B/W mode", "Send output to printer"},
      {"y", "s", "COLOR mode", "Send output to screen"},
      {"Y", "B", "COLOR mode", "Send output to screen and printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colorAnswer) + c.output);
    DialogRig rig;
    rig.settings.colorAnswer = c.colorAnswer;
    // Fractions are kept and shown as typed, in the limit and in the levels. &H14 is hexadecimal
    // for 1 * 16 + 4 = 20.
    rig.keyboard.typeLine("2.5").typeLine("10.5").typeLine("&H14").typeLine(c.output).typeLine("Y");
    rig.askSettings();
    EXPECT_EQ(rowText(rig.console.screen(), 4), c.modeLine);
    EXPECT_EQ(rowText(rig.console.screen(), 5),
              "Search will be for USER's who have above a  2.5 :1 ratio");
    EXPECT_EQ(rowText(rig.console.screen(), 6), c.outputLine);
    EXPECT_EQ(rowText(rig.console.screen(), 7),
              "a LOW user - restricted from downloading = LEVEL 10.5");
    EXPECT_EQ(rowText(rig.console.screen(), 8),
              "a NEW user - which has limited access    = LEVEL 20");
  }
}

TEST(SettingsDialogSettings, OnlyNOrLowerNRejectsTheSummary) {
  struct Case {
    const char* answer;
    bool confirmed;
  };
  // Leading blanks are dropped, so " n" rejects. "N " and "no" are not a single letter and accept,
  // and so does an empty line.
  for (const Case& c :
       {Case{"N", false}, Case{"n", false}, Case{" n", false}, Case{"no", true}, Case{"NO", true},
        Case{"Y", true}, Case{"x", true}, Case{"", true}, Case{"N ", true}}) {
    SCOPED_TRACE(c.answer);
    DialogRig rig;
    rig.keyboard.typeLine("1").typeLine("1").typeLine("1").typeLine("S").typeLine(c.answer);
    EXPECT_EQ(rig.askSettings(), c.confirmed);
  }
}

TEST(SettingsDialogSettings, ANumberBeyondSinglePrecisionFails) {
  DialogRig rig;
  // The limit of 10 is valid, so the failure comes from the LOW level. Single precision ends near
  // 3.4E38, and 1E39 raises an error instead of being asked again.
  rig.keyboard.typeLine("10").typeLine("1E39");
  EXPECT_EQ(testing::runErrorOf([&] { rig.askSettings(); }), 6);
}

}  // namespace
}  // namespace quotaman
