// The command line of quotaman: every way of writing each option, and every
// kind of mistake with the exact lines it puts on standard error.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quotaman::CommandLine {
namespace {

std::string hinted(const std::string& line) {
  return "quotaman: " + line + "\nTry 'quotaman --help' for more information.\n";
}

TEST(CommandLine, ReadsEachOptionAndRefusesEveryMistake) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    Action action;
    std::vector<std::string> directories;
    std::string refusal;
  };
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
       {"--colour=y"},
       Action::Refuse,
       {},
       hinted("unknown option '--colour=y'")},
      {"no prefix of a long option",
       {"--dir", "x"},
       Action::Refuse,
       {},
       hinted("unknown option '--dir'")},
      {"an unknown short option", {"-x"}, Action::Refuse, {}, hinted("unknown option '-x'")},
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
    EXPECT_EQ(request.refusal, c.refusal);
    if (c.action != Action::Refuse) {
      EXPECT_EQ(request.directories, c.directories);
    }
  }
}

TEST(CommandLine, UsageNamesTheOptionsTheFilesTheKeysAndTheManual) {
  const std::string text = usage();
  for (const char* word :
       {"usage: quotaman", "-C, --directory DIR", "-h, --help", "--version", "USERS", "LPT1",
        "ENTER", "Backspace", "Esc", "Ctrl-C", "man quotaman"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(text.find(word), std::string::npos);
  }
  // The usage is read on a terminal of 80 columns and fits one screen.
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "every line ends";
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_LE(lines, 23u);
}

TEST(CommandLine, VersionIsTheProgramAndTheVersionOfItsScreens) {
  // The title screen says "Ver 2.12" and every report header "VERSION 2.12".
  EXPECT_EQ(version(), "quotaman 2.12\n");
}

}  // namespace
}  // namespace quotaman::CommandLine
