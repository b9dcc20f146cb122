// The command line of quotaman: every way of writing each option, and every
// kind of mistake with the exact lines it puts on standard error.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/refusal_lines.h"

namespace quotaman::CommandLine {
namespace {

using testing::hinted;

// The refusal of an option near a real one: the likely meaning on the line
// before the hint.
std::string suggested(const std::string& line, const std::string& meant) {
  // Refusals are compared as whole texts, so the quotes, the question mark and the newline after
  // the hint all count. An unknown '--rat' near '--ratio' gives three lines: the mistake, the
  // question, the hint.
  return "quotaman: " + line + "\nDid you mean '" + meant +
         "'?\nTry 'quotaman --help' for more information.\n";
}

// Each row is one call of parse, and the Request it returns is all that is checked; no dialog is
// started.
TEST(CommandLine, ReadsEachOptionAndRefusesEveryMistake) {
  struct Case {
    const char* name;
    // The views point at string literals, which last as long as the program, so the rows can hold
    // them without copies.
    std::vector<std::string_view> arguments;
    // One action comes out of the whole line, whatever the order of its options. A mistake
    // outranks --help, --help outranks --version, and --version outranks the run: "--version -h"
    // shows the usage, while "--help --x" is refused.
    Action action;
    // Each -C adds a directory and none replaces another, so "-C a --directory=b -Cc" gives a, b,
    // c. Refused rows leave this empty because it is not compared for them.
    std::vector<std::string> directories;
    // Control bytes of an argument are expected in the shell's quoted form, so that a refusal
    // cannot colour or move the screen: an ESC byte becomes $'\033' between the plain quoted
    // pieces, and a newline becomes $'\n'.
    std::string refusal;
  };
  // An option that needs a value takes the next argument whatever it looks like, so "-C --help"
  // names a directory. In a cluster the letters are read one by one, and only the unknown one is
  // named: "-hx" is refused for '-x'. A suggestion is found from the name alone, but the message
  // keeps the value, as in '--colours=y'. "nemp" is two edits from both help and new, and help
  // comes first in the table; "lowest" is three edits from low and gets no suggestion.
  const Case cases[] = {
      {"no arguments: the run as always", {}, Action::Run, {}, ""},
      {"-C with the next argument", {"-C", "/srv/bbs"}, Action::Run, {"/srv/bbs"}, ""},
      {"-C with the value attached", {"-C/srv/bbs"}, Action::Run, {"/srv/bbs"}, ""},
      {"--directory with the next argument", {"--directory", "b"}, Action::Run, {"b"}, ""},
      {"--directory=", {"--directory=b c"}, Action::Run, {"b c"}, ""},
      {"a value that looks like an option", {"-C", "--help"}, Action::Run, {"--help"}, ""},
      {"several -C, in order",
       {"-C", "a", "--directory=b", "-Cc"},
       Action::Run,
       {"a", "b", "c"},
       ""},
      {"--help", {"--help"}, Action::ShowUsage, {}, ""},
      {"-h", {"-h"}, Action::ShowUsage, {}, ""},
      {"--help before --version", {"--version", "-h"}, Action::ShowUsage, {}, ""},
      {"--version", {"--version"}, Action::ShowVersion, {}, ""},
      {"--version beside -C", {"-C", "x", "--version"}, Action::ShowVersion, {"x"}, ""},
      {"an unknown long option", {"--x"}, Action::Refuse, {}, hinted("unknown option '--x'")},
      {"an unknown long option with a value",
       {"--colours=y"},
       Action::Refuse,
       {},
       suggested("unknown option '--colours=y'", "--colour")},
      {"--colour takes no value, as --color takes none",
       {"--colour=y"},
       Action::Refuse,
       {},
       hinted("option '--colour' takes no value")},
      {"--quiet takes no value",
       {"--quiet=yes"},
       Action::Refuse,
       {},
       hinted("option '--quiet' takes no value")},
      {"-q in a cluster", {"-qh"}, Action::ShowUsage, {}, ""},
      {"a letter dropped",
       {"--rat", "10"},
       Action::Refuse,
       {},
       suggested("unknown option '--rat'", "--ratio")},
      {"two letters swapped",
       {"--ratoi=10"},
       Action::Refuse,
       {},
       suggested("unknown option '--ratoi=10'", "--ratio")},
      {"a letter changed",
       {"--outpit", "S"},
       Action::Refuse,
       {},
       suggested("unknown option '--outpit'", "--output")},
      {"a letter added",
       {"--quieter"},
       Action::Refuse,
       {},
       suggested("unknown option '--quieter'", "--quiet")},
      {"the case of a letter",
       {"--Yes"},
       Action::Refuse,
       {},
       suggested("unknown option '--Yes'", "--yes")},
      {"two edits",
       {"--vresoin"},
       Action::Refuse,
       {},
       suggested("unknown option '--vresoin'", "--version")},
      {"as near to two names: the first in the table",
       {"--nemp"},
       Action::Refuse,
       {},
       suggested("unknown option '--nemp'", "--help")},
      {"three edits: no suggestion",
       {"--lowest", "1"},
       Action::Refuse,
       {},
       hinted("unknown option '--lowest'")},
      {"nothing in common with a short name: no suggestion",
       {"--ab"},
       Action::Refuse,
       {},
       hinted("unknown option '--ab'")},
      {"a short option gets no suggestion",
       {"-Q"},
       Action::Refuse,
       {},
       hinted("unknown option '-Q'")},
      {"no prefix of a long option",
       {"--dir", "x"},
       Action::Refuse,
       {},
       hinted("unknown option '--dir'")},
      {"an unknown short option", {"-x"}, Action::Refuse, {}, hinted("unknown option '-x'")},
      {"an unknown option that would colour the screen",
       {"--\x1b[31mx"},
       Action::Refuse,
       {},
       hinted("unknown option '--'$'\\033''[31mx'")},
      {"an unknown short option that is a control byte",
       {"-\x1b"},
       Action::Refuse,
       {},
       hinted("unknown option '-'$'\\033'")},
      {"an argument with a newline",
       {"a\nb"},
       Action::Refuse,
       {},
       hinted("unexpected argument 'a'$'\\n''b'")},
      {"an unknown letter in a cluster",
       {"-hx"},
       Action::Refuse,
       {},
       hinted("unknown option '-x'")},
      {"an argument", {"x"}, Action::Refuse, {}, hinted("unexpected argument 'x'")},
      {"a lone dash is an argument", {"-"}, Action::Refuse, {}, hinted("unexpected argument '-'")},
      {"after --, an option is an argument",
       {"--", "-h"},
       Action::Refuse,
       {},
       hinted("unexpected argument '-h'")},
      {"-C without its value", {"-C"}, Action::Refuse, {}, hinted("option '-C' needs a value")},
      {"--directory without its value",
       {"--directory"},
       Action::Refuse,
       {},
       hinted("option '--directory' needs a value")},
      {"a value for an option that takes none",
       {"--help=yes"},
       Action::Refuse,
       {},
       hinted("option '--help' takes no value")},
      {"a mistake is not hidden by --help",
       {"--help", "--x"},
       Action::Refuse,
       {},
       hinted("unknown option '--x'")},
      {"the first mistake is named",
       {"y", "--x"},
       Action::Refuse,
       {},
       hinted("unexpected argument 'y'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    EXPECT_EQ(request.action, c.action);
    // Compared for accepted rows too: a line that is taken must leave the refusal empty.
    EXPECT_EQ(request.refusal, c.refusal);
    // What a refused line had gathered before its mistake is not part of the contract, so the
    // directories are left out of the check there.
    if (c.action != Action::Refuse) {
      EXPECT_EQ(request.directories, c.directories);
    }
  }
}

// The answers as they are typed at their questions.
TEST(CommandLine, ReadsEachAnswerAsItIsTyped) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // The complete set of answers expected, including those that must stay unset.
    PresetAnswers answers;
  };
  // Starts from default answers and changes only what the row names. The comparison covers the
  // whole struct, so an option that also set some other answer would fail its row.
  const auto with = [](auto change) {
    PresetAnswers answers;
    change(answers);
    return answers;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"--color", {"--color"}, with([](PresetAnswers& a) { a.color = "Y"; })},
      {"--mono", {"--mono"}, with([](PresetAnswers& a) { a.color = "N"; })},
      {"--colour, as the manual spells it", {"--colour"}, with([](PresetAnswers& a) {
         // The same answer as for --color: the spelling of the option is not kept.
         a.color = "Y";
       })},
      {"--colour after --mono", {"--mono", "--colour"}, with([](PresetAnswers& a) {
         a.color = "Y";
       })},
      {"the last of two answers counts", {"--color", "--mono"}, with([](PresetAnswers& a) {
         // A later option overwrites the answer of an earlier one instead of being refused as a
         // contradiction, so --color followed by --mono leaves "N".
         a.color = "N";
       })},
      {"numbers as given",
       {"--ratio", "10", "--low=&H0A", "--new", "-2.5E1"},
       with([](PresetAnswers& a) {
         // Numbers stay the text that was typed and are not converted here: "&H0A" is not turned
         // into 10. The value of --new begins with a dash and is still taken as its value, not as
         // an option.
         a.ratioLimit = "10";
         a.lowLevel = "&H0A";
         a.newLevel = "-2.5E1";
       })},
      {"a number after leading blanks, which the entry drops",
       {"--ratio", "  7"},
       with([](PresetAnswers& a) { a.ratioLimit = "  7"; })},
      {"output words become their letter", {"--output", "Printer"}, with([](PresetAnswers& a) {
         // A whole word in any mix of cases becomes the capital letter of its answer, as "Printer"
         // becomes "P". Report words become the menu's digit in the same way: violators is 1 and
         // new is 3.
         a.output = "P";
       })},
      {"output SCREEN", {"--output=SCREEN"}, with([](PresetAnswers& a) { a.output = "S"; })},
      {"output both", {"--output", "both"}, with([](PresetAnswers& a) { a.output = "B"; })},
      {"output letters as given", {"--output", "s"}, with([](PresetAnswers& a) {
         // A single letter is passed on unchanged, so a small s stays small and is not raised to
         // "S".
         a.output = "s";
       })},
      {"report 2", {"--report", "2"}, with([](PresetAnswers& a) { a.report = "2"; })},
      {"report words", {"--report", "Violators"}, with([](PresetAnswers& a) { a.report = "1"; })},
      {"report new", {"--report=NEW"}, with([](PresetAnswers& a) { a.report = "3"; })},
      {"--yes", {"--yes"}, with([](PresetAnswers& a) { a.confirm = "Y"; })},
      {"--pages", {"--pages"}, with([](PresetAnswers& a) { a.pages = true; })},
      {"every question, beside -C",
       {"-C", "/srv/bbs", "--mono", "--ratio", "10", "--low", "10", "--new", "20", "--output",
        "printer", "--yes", "--report", "1"},
       with([](PresetAnswers& a) {
         // All seven questions are answered here; pages is no question and keeps its default,
         // which the comparison checks as well.
         a.color = "N";
         a.ratioLimit = "10";
         a.lowLevel = "10";
         a.newLevel = "20";
         a.output = "P";
         a.confirm = "Y";
         a.report = "1";
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // A refused line would make the comparison of answers meaningless, so the test stops here and
    // prints the refusal. The rows after it are then not run.
    ASSERT_EQ(request.action, Action::Run) << request.refusal;
    // A failure prints no field values, only that the two differ; the row's name in the trace says
    // which option to look at.
    EXPECT_TRUE(request.answers == c.answers);
  }
}

// An answer the dialog would not take as given is refused before the run:
// the option, the value, and what the question takes.
TEST(CommandLine, RefusesAnAnswerTheDialogWouldNotTakeAsGiven) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // The text shows the value in quotes, then what the question takes. No option is suggested,
    // because the option itself was known.
    std::string refusal;
  };
  // Shared by the ratio rows, which differ only in the quoted value and, for 1E39, in the words
  // "too large; " put before this text.
  const std::string ratioTakes = "the ratio limit question takes a number, such as 10";
  // 256 digits, one row's value. The table holds only a view of it, so it has to be declared
  // before the table and live as long. Its number would also be too large, yet the row expects the
  // plain refusal, so the length must be judged before the size.
  const std::string longNumber(256, '1');
  // The whole value must be a number: "10:1", "2 0" and "10 " are refused although each begins
  // with one, and a blank is allowed only in front. "1E400" and "1E39" get different texts, so the
  // two cases must stay apart. Reports are matched as text, which is why "1.0" is refused although
  // it equals 1. With two bad values, only the one typed first is named.
  const Case cases[] = {
      {"a letter O for a zero", {"--ratio", "1O"}, hinted("--ratio '1O': " + ratioTakes)},
      {"a value that would retitle the window",
       {"--ratio", "1\x1b]0;PWNED\a"},
       hinted("--ratio '1'$'\\033'']0;PWNED'$'\\a': " + ratioTakes)},
      {"a value with a newline",
       {"--ratio=nl\nnope"},
       hinted("--ratio 'nl'$'\\n''nope': " + ratioTakes)},
      {"the ratio as the prompt writes it",
       {"--ratio", "10:1"},
       hinted("--ratio '10:1': " + ratioTakes)},
      {"no number", {"--ratio=ten"}, hinted("--ratio 'ten': " + ratioTakes)},
      {"empty", {"--ratio="}, hinted("--ratio '': " + ratioTakes)},
      {"a trailing blank", {"--ratio", "10 "}, hinted("--ratio '10 ': " + ratioTakes)},
      {"a form that reads as 0", {"--ratio", "1E400"}, hinted("--ratio '1E400': " + ratioTakes)},
      {"too large for the program",
       {"--ratio", "1E39"},
       hinted("--ratio '1E39': too large; " + ratioTakes)},
      {"longer than an entry holds",
       {"--ratio", longNumber},
       hinted("--ratio '" + longNumber + "': " + ratioTakes)},
      {"the LOW level",
       {"--low", "ten"},
       hinted("--low 'ten': the LOW level question takes a number, such as 10")},
      {"the NEW level",
       {"--new", "2 0"},
       hinted("--new '2 0': the NEW level question takes a number, such as 20")},
      {"an output letter",
       {"--output", "X"},
       hinted("--output 'X': the output question takes printer, screen or both (P, S or B)")},
      {"an output with a blank",
       {"--output", "P "},
       hinted("--output 'P ': the output question takes printer, screen or both (P, S or B)")},
      {"two outputs",
       {"--output", "PS"},
       hinted("--output 'PS': the output question takes printer, screen or both (P, S or B)")},
      {"a fourth report",
       {"--report", "4"},
       hinted("--report '4': the report menu takes 1, 2 or 3 (violators, low or new)")},
      {"a report by another number form",
       {"--report", "1.0"},
       hinted("--report '1.0': the report menu takes 1, 2 or 3 (violators, low or new)")},
      {"an answer option without its value", {"--ratio"}, hinted("option '--ratio' needs a value")},
      {"a value for --yes", {"--yes=no"}, hinted("option '--yes' takes no value")},
      {"the first mistake, in order",
       {"--output", "X", "--ratio", "1O"},
       hinted("--output 'X': the output question takes printer, screen or both (P, S or B)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // This does not stop the row, so a line wrongly accepted also shows its empty refusal against
    // the expected one.
    EXPECT_EQ(request.action, Action::Refuse);
    EXPECT_EQ(request.refusal, c.refusal);
  }
}

// -q asks for the report alone and answers no question.
TEST(CommandLine, QuietIsReadInEachSpellingAndAnswersNothing) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    bool quiet;
  };
  // In "-qC /srv/bbs" the q takes no value, so reading goes on to the C, which ends the cluster
  // and takes the next argument.
  const Case cases[] = {
      {"not given", {"--mono"}, false},
      {"--quiet", {"--quiet"}, true},
      {"-q", {"-q"}, true},
      {"-q clustered with -C", {"-qC", "/srv/bbs"}, true},
      {"-q beside the answers",
       {"--mono", "--ratio", "10", "-q", "--low", "10", "--new", "20", "--output", "printer",
        "--yes", "--report", "1"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // The flag changes no action: a quiet line still asks for a run.
    ASSERT_EQ(request.action, Action::Run) << request.refusal;
    EXPECT_EQ(request.quiet, c.quiet);
  }
  // Equal to default answers, so -q neither confirms anything nor asks for the pages to be
  // pressed.
  EXPECT_TRUE(parse(std::vector<std::string_view>{"-q"}).answers == PresetAnswers{});
}

TEST(CommandLine, ReadOnlyIsAFlagThatTakesNoValueAndAnswersNothing) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    std::optional<bool> readOnly;  // none: the line is refused
    std::string refusal;
  };
  // Giving the flag twice is the same as giving it once, so a line put together from several
  // places need not check for it.
  const Case cases[] = {
      {"not given", {"--mono"}, false, ""},
      {"--read-only", {"--read-only"}, true, ""},
      {"beside -C and the answers",
       {"-C", "/srv/bbs", "--read-only", "--mono", "--ratio", "10", "--low", "10", "--new", "20",
        "--output", "screen", "--yes", "--report", "1"},
       true,
       ""},
      {"given twice", {"--read-only", "--read-only"}, true, ""},
      {"a value is refused",
       {"--read-only=yes"},
       std::nullopt,
       hinted("option '--read-only' takes no value")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // Asks whether the row has an expected value at all, not whether that value is false. A row
    // with false is an accepted line and goes on to the checks below.
    if (!c.readOnly) {
      EXPECT_EQ(request.action, Action::Refuse);
      EXPECT_EQ(request.refusal, c.refusal);
      // A refused line has no flag worth comparing, and reading the empty optional below would be
      // undefined.
      continue;
    }
    ASSERT_EQ(request.action, Action::Run) << request.refusal;
    EXPECT_EQ(request.readOnly, *c.readOnly);
  }
  // The flag is kept beside the answers, not among them, so all the questions are still open after
  // it.
  EXPECT_TRUE(parse(std::vector<std::string_view>{"--read-only"}).answers == PresetAnswers{});
  EXPECT_NE(usage().find("--read-only"), std::string::npos);
}

// Two ways lead to pressed pages: --pages was given, or every question has its answer and at least
// one of input and output is no terminal. With both at a terminal, someone is there to press the
// keys.
TEST(CommandLine, PagesArePressedWhenAskedOrWhenNoOneCouldPressThem) {
  PresetAnswers every;
  every.color = "N";
  // The assignment runs from right to left and gives each of the three numbers its own copy of
  // "10". The pages flag is left alone, so what this set proves comes from the answers only.
  every.ratioLimit = every.lowLevel = every.newLevel = "10";
  every.output = "S";
  every.confirm = "Y";
  every.report = "1";
  PresetAnswers allButOne = every;
  // Empties one answer, which is enough to make the set incomplete. The pages are then not pressed
  // even with no terminal on either side.
  allButOne.confirm.reset();
  // Only the flag is set and no question is answered, so its row shows that --pages works alone,
  // even at a terminal.
  PresetAnswers asked;
  asked.pages = true;
  struct Case {
    const char* name;
    // A reference, so the three sets of answers above have to outlive the table.
    const PresetAnswers& answers;
    bool inputIsTerminal, outputIsTerminal, pressed;
  };
  const Case cases[] = {
      {"every question answered, at a terminal", every, true, true, false},
      {"every question answered, keys from no terminal (cron)", every, false, true, true},
      {"every question answered, the screen to no terminal", every, true, false, true},
      {"one question left, no terminal at all", allButOne, false, false, false},
      {"--pages asked for", asked, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pressesPages(c.answers, c.inputIsTerminal, c.outputIsTerminal), c.pressed);
  }
}

TEST(CommandLine, UsageNamesTheOptionsTheFilesTheKeysAndTheManual) {
  const std::string text = usage();
  // Each entry is searched for as a piece of the text, so changing the wording or spacing of one
  // of them in the usage means changing it here too.
  for (const char* word :
       {"usage: quotaman", "-C, --directory DIR", "-h, --help", "--version", "--colour",
        "-q, --quiet", "USERS", "LPT1", "ENTER", "Backspace", "Esc", "Ctrl-C", "man quotaman",
        "--terminal ansi-bbs|unicode", "--glyphs unicode|narrow", "--printer-charset SET"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(text.find(word), std::string::npos);
  }
  // The usage is read on a terminal of 80 columns and fits one screen.
  std::size_t lines = 0;
  // Each turn handles one line from start to its newline, and the count goes up after the body, so
  // it ends as the number of lines.
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    // This has to stop the test and not just report: without a newline, end + 1 would wrap round
    // to 0 and the loop would start again for ever.
    ASSERT_NE(end, std::string::npos) << "every line ends";
    // The length leaves out the newline. 79 keeps the last column free, since many terminals wrap
    // when it is filled.
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    start = end + 1;
  }
  // On a screen of 24 lines this leaves one for the prompt that follows.
  EXPECT_LE(lines, 23u);
}

TEST(CommandLine, VersionIsTheProgramAndTheVersionOfItsScreensInTheGnuForm) {
  // The title screen says "Ver 2.12" and every report header "VERSION 2.12";
  // then the copyright, the licence and the warranty, as GNU programs say them.
  EXPECT_EQ(version(),
            "quotaman 2.12\n"
            "Copyright (C) 2026 the QUOTAMAN developers\n"
            "License MIT: <https://spdx.org/licenses/MIT.html>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace
}  // namespace quotaman::CommandLine
