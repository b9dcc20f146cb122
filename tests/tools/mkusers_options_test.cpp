// The command line of quotaman-mkusers.
#include "mkusers_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/option_rows.h"
#include "support/refusal_lines.h"
#include "support/scratch_files.h"

namespace quotaman::mkusers {
namespace {

// Fills in the program name for the shared helper, so a refusal row states just its own message.
// The '--forse' row spells out its whole text instead, because a suggestion line comes between the
// message and the pointer to --help.
std::string hinted(const std::string& line) {
  return testing::hinted(line, "quotaman-mkusers");
}

TEST(MkusersOptions, ReadsEachOptionAndRefusesEveryMistake) {
  // The arguments leave out the program name, so an empty list stands for a bare command. A row
  // that is not refused expects an empty refusal, and a refused row leaves options at its defaults
  // because they are not compared.
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    Options options;
    std::string refusal;
  };
  // Starts from default Options, so a row sets only the fields its arguments should change. As the
  // loop compares the other fields too, an option that disturbs a neighbour fails the row.
  const auto with = [](auto change) {
    Options options;
    change(options);
    return options;
  };
  // The limit is tested on both sides: 1000000 callers pass and 1000001 are refused. In the seed
  // row the escape byte must come back as the visible text \033 in shell quoting, so that printing
  // the refusal cannot act on the terminal.
  const Case cases[] = {
      {"no arguments: the list from standard input into USERS", {}, Action::Make, {}, ""},
      {"a list",
       {"callers.txt"},
       Action::Make,
       with([](Options& o) { o.listPath = "callers.txt"; }),
       ""},
      {"every option",
       {"-C", "board", "-o", "-", "--force", "--text", "--random", "50", "--seed=7"},
       Action::Make,
       with([](Options& o) {
         o.directories = {"board"};
         // A lone dash after -o is taken as its value, not as another option.
         o.outputPath = "-";
         o.force = o.text = true;
         o.randomCount = 50;
         o.seed = 7;
       }),
       ""},
      {"--output= and --directory=",
       {"--output=x/USERS", "--directory=b"},
       Action::Make,
       with([](Options& o) {
         o.outputPath = "x/USERS";
         o.directories = {"b"};
       }),
       ""},
      {"the largest random board",
       {"--random", "1000000"},
       Action::Make,
       with([](Options& o) { o.randomCount = 1000000; }),
       ""},
      {"--help", {"-h"}, Action::ShowUsage, {}, ""},
      {"--version", {"--version"}, Action::ShowVersion, {}, ""},
      {"an unknown option", {"--x"}, Action::Refuse, {}, hinted("unknown option '--x'")},
      {"an option near a real one",
       {"--forse"},
       Action::Refuse,
       {},
       "quotaman-mkusers: unknown option '--forse'\nDid you mean '--force'?\n"
       "Try 'quotaman-mkusers --help' for more information.\n"},
      {"-o without its path", {"-o"}, Action::Refuse, {}, hinted("option '-o' needs a value")},
      {"--random not a number",
       {"--random", "5x"},
       Action::Refuse,
       {},
       hinted("--random needs a whole number, not '5x'")},
      {"--seed negative",
       {"--seed", "-1"},
       Action::Refuse,
       {},
       hinted("--seed needs a whole number, not '-1'")},
      {"a seed that would clear the screen",
       {"--seed", "1\x1b[2J"},
       Action::Refuse,
       {},
       hinted("--seed needs a whole number, not '1'$'\\033''[2J'")},
      {"too large a random board",
       {"--random", "1000001"},
       Action::Refuse,
       {},
       hinted("--random makes at most 1000000 callers")},
      {"two lists",
       {"a", "b"},
       Action::Refuse,
       {},
       hinted("unexpected argument 'b': give one caller list")},
      {"a list and --random",
       {"a", "--random", "3"},
       Action::Refuse,
       {},
       hinted("give a caller list or --random, not both")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parseOptions(c.arguments);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.refusal, c.refusal);
    // What a refused request holds in its options is left open, and the loop goes on to the next
    // row.
    if (c.action == Action::Refuse) {
      continue;
    }
    const Options& got = request.options;
    EXPECT_EQ(got.directories, c.options.directories);
    EXPECT_EQ(got.listPath, c.options.listPath);
    EXPECT_EQ(got.outputPath, c.options.outputPath);
    EXPECT_EQ(got.randomCount, c.options.randomCount);
    EXPECT_EQ(got.seed, c.options.seed);
    EXPECT_EQ(got.force, c.options.force);
    EXPECT_EQ(got.text, c.options.text);
  }
}

TEST(MkusersOptions, VersionAndUsage) {
  // The whole text is compared, so a new version number or year has to be changed here as well.
  EXPECT_EQ(version(),
            "quotaman-mkusers 2.12\n"
            "Copyright (C) 2026 the QUOTAMAN developers\n"
            "License MIT: <https://spdx.org/licenses/MIT.html>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  const std::string text = usage();
  for (const char* word :
       {"usage: quotaman-mkusers", "-C, --directory DIR", "-o, --output PATH", "--force", "--text",
        "--random N", "--seed S", "--version", "man quotaman-mkusers"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(text.find(word), std::string::npos);
  }
  // Read on a terminal of 80 columns.
  for (std::size_t start = 0; start < text.size();) {
    // This must stop the test when no newline is found: npos + 1 wraps to 0, and the loop would
    // start again from the top without end.
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "every line ends";
    // The length leaves out the newline, so a line of 79 bytes passes and one of 80 fails.
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    start = end + 1;
  }
}

TEST(MkusersOptions, TheHelpAndTheManualNameEveryRowAndTheHelpNoOtherOption) {
  // The option table is the reference here, so a new row in options() also needs its entry in
  // usage() and in the manual page, which is read from the source tree.
  testing::expectRowsNamedByHelpAndManual(
      options(), usage(),
      testing::readFile(std::string(QUOTAMAN_SOURCE_TREE) + "/man/quotaman-mkusers.1"));
}

}  // namespace
}  // namespace quotaman::mkusers
