/*
 * Feeds scripted keys to the console's prompts and compares the entry they return with the screen
 * they leave. A ConsoleRig joins a keyboard, a console and a display. The keys are queued before
 * the input call, which takes them from that queue up to Enter or a break. The checks then read
 * rows and the cursor, both counted from 1 on rows of 80 columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/fake_devices.h"
#include "support/screen_text.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::exitStatusOf;
using testing::rowText;

TEST(Prompt, TheThreeFormsShowAndEndDifferently) {
  struct Case {
    const char* name;
    PromptForm form;
    std::string row1;
    // The prompt fills columns 1 to 27 and the Y column 28, so the same-line form waits at column
    // 29. The other two forms end the line and wait at column 1 of row 2.
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"question adds ? and a blank, then ends the line", PromptForm::Question,
       "Do you want color (Y or N) ? Y", 2, 1},
      {"plain adds nothing and ends the line", PromptForm::Plain, "Do you want color (Y or N) Y", 2,
       1},
      {"same-line leaves the cursor after the entry", PromptForm::SameLine,
       "Do you want color (Y or N) Y", 1, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    rig.keyboard.typeLine("Y");
    EXPECT_EQ(rig.console.inputText("Do you want color (Y or N) ", c.form), "Y");
    EXPECT_EQ(rowText(rig.console.screen(), 1), c.row1);
    EXPECT_EQ(rig.console.screen().cursorRow(), c.cursorRow);
    EXPECT_EQ(rig.console.screen().cursorColumn(), c.cursorColumn);
  }
}

TEST(Prompt, LineEditingKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // Enter is added
    std::string entry;
    std::string echo;  // row 1 after the prompt "> "
  };
  auto ch = [](char c) { return Key{KeyKind::Character, static_cast<std::uint8_t>(c)}; };
  const Key backspace{KeyKind::Backspace, 0}, left{KeyKind::Left, 0}, esc{KeyKind::Escape, 0},
      other{KeyKind::Other, 0};
  const Case cases[] = {
      {"backspace removes the last character", {ch('a'), ch('b'), backspace}, "a", "> a"},
      {"left arrow does the same", {ch('a'), ch('b'), left, ch('c')}, "ac", "> ac"},
      {"backspace on an empty entry does nothing", {backspace, ch('x')}, "x", "> x"},
      {"esc removes everything", {ch('a'), ch('b'), esc}, "", ">"},
      {"other keys are ignored", {other, ch('q'), other}, "q", "> q"},
      {"control and high characters are ignored",
       {Key{KeyKind::Character, 9}, Key{KeyKind::Character, 200}, ch('z')},
       "z",
       "> z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    for (const Key& key : c.keys) rig.keyboard.press(key);
    rig.keyboard.press(KeyKind::Enter);
    EXPECT_EQ(rig.console.inputText("> ", PromptForm::Plain), c.entry);
    // The row comes without its trailing blanks, so after Esc the prompt "> " reads as ">".
    EXPECT_EQ(rowText(rig.console.screen(), 1), c.echo);
  }
}

TEST(Prompt, EntryHoldsAt255CharactersAndRubsOutAcrossRows) {
  ConsoleRig rig;
  // The 256th k meets a full entry and is dropped, but Enter is still taken there and ends the
  // entry.
  rig.keyboard.type(std::string(256, 'k')).press(KeyKind::Enter);
  EXPECT_EQ(rig.console.inputText("", PromptForm::SameLine).size(), 255u);
  // 255 characters fill rows 1 to 3 up to column 15; the 256th was not echoed.
  EXPECT_EQ(rig.console.screen().cursorRow(), 4);
  EXPECT_EQ(rig.console.screen().cursorColumn(), 16);

  ConsoleRig across;
  // "> " and 78 characters fill row 1, so the cursor waits on row 2.
  across.keyboard.type(std::string(78, 'p')).press(KeyKind::Backspace).press(KeyKind::Enter);
  EXPECT_EQ(across.console.inputText("> ", PromptForm::SameLine), std::string(77, 'p'));
  // The rub-out crosses the row's edge: from column 1 of row 2 back to column 80 of row 1, where
  // the 78th p stood.
  EXPECT_EQ(across.console.screen().cursorRow(), 1);
  EXPECT_EQ(across.console.screen().cursorColumn(), 80);
  EXPECT_EQ(rowText(across.console.screen(), 1), "> " + std::string(77, 'p'));
}

TEST(Prompt, TypeAheadFeedsTheNextEntries) {
  ConsoleRig rig;
  rig.keyboard.typeLine("10").typeLine("").typeLine("  20, and more");
  EXPECT_EQ(rig.console.inputNumber("a ", PromptForm::Question), 10);
  EXPECT_EQ(rig.console.inputText("b ", PromptForm::Question), "");
  // The number is read from the blanks, 20 and the text after the comma as 20, while the row below
  // shows the entry as typed.
  EXPECT_EQ(rig.console.inputNumber("c ", PromptForm::Question), 20);
  EXPECT_EQ(rowText(rig.console.screen(), 3), "c ?   20, and more");
}

TEST(Prompt, TheScreenIsDrawnBeforeEveryKeyWait) {
  ConsoleRig rig;
  rig.keyboard.typeLine("ab");
  rig.console.inputText("? ", PromptForm::Plain);
  // The keys are a, b and the Enter that typeLine adds.
  EXPECT_EQ(rig.display.waits(), 3) << "one draw before each of the three keys";
}

TEST(Prompt, CtrlBreakDuringAnEntryEndsTheProgramAtOnce) {
  ConsoleRig rig;
  rig.keyboard.type("ab").pressBreak().typeLine("never");
  // exitStatusOf turns the program's end into a value, so the keyboard and screen can still be
  // examined afterwards.
  const auto status = exitStatusOf([&] { rig.console.inputText("x ", PromptForm::Question); });
  EXPECT_EQ(status, 0);
  // The line queued behind the break must be gone without an echo: no key is left and the row
  // stops at "ab".
  EXPECT_EQ(rig.keyboard.keysLeft(), 0u);
  EXPECT_EQ(rowText(rig.console.screen(), 1), "x ? ab");
}

TEST(Prompt, ANumberBeyondSinglePrecisionRaisesError6) {
  ConsoleRig rig;
  // Single precision ends near 3.4E38, so 1E39 is too large for it, though a double would hold it.
  rig.keyboard.typeLine("1E39");
  EXPECT_EQ(testing::runErrorOf([&] { rig.console.inputNumber("ratio ", PromptForm::Question); }),
            6);
}

}  // namespace
}  // namespace quotaman
