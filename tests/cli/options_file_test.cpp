// The options of the sysop's shaping of a run (exempt callers, the
// bulletin's limit, title, header and footer) and the options file that
// holds a board's options: read as the command line's own, before them,
// with the same checks and the file and line in every mistake.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/refusal_lines.h"

namespace quotaman::CommandLine {
namespace {

using testing::hinted;

// What a run is asked to do, for comparing two parses.
struct Asked {
  Action action;
  std::vector<std::string> directories;
  PresetAnswers answers;
  std::vector<ReportFileRequest> files;
  bool quiet;
  // Empty when the line names no terminal, so a choice that was never made differs from each one
  // that was.
  std::optional<TerminalKind> terminal;
  PrinterCharset printerCharset;
  SoundChoice sound;
  std::vector<LevelRange> exemptLevels;
  std::optional<std::string> exemptNamesPath;
  BulletinDress dress;
  // Part of the comparison, so two requests that differ only in their refusal are not equal.
  std::string refusal;
  // Compares every member listed above. A member added here is compared at once, but it must also
  // be filled in asked(), or it holds the same default on both sides and proves nothing.
  friend bool operator==(const Asked&, const Asked&) = default;
};

Asked asked(const Request& r) {
  // The values are matched to the members by position, so this order has to follow the order of
  // the declaration.
  return {r.action,       r.directories,     r.answers,        r.files,
          r.quiet,        r.terminal,        r.printerCharset, r.sound,
          r.exemptLevels, r.exemptNamesPath, r.bulletinDress,  r.refusal};
}

struct Files {
  // Path to content. The tests read from this map and not from the disk, so they need no scratch
  // files.
  std::map<std::string, std::string> texts;
  FileText operator()(const std::string& path) const {
    const auto found = texts.find(path);
    // No text and a reason. The reason ends up in the refusal, after the quoted file name.
    if (found == texts.end()) return {{}, "No such file or directory"};
    // An empty reason means that the file was read, which keeps an empty file apart from a missing
    // one.
    return {found->second, {}};
  }
};

TEST(ShapingOptions, RequestsAndRefusals) {
  // One character more than the longest title that is taken, which is 79.
  const std::string eighty(80, 'x');
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // A single level is kept as a range of its own, so "100-255,5" gives {100, 255} and {5, 5} in
    // the order typed.
    std::vector<LevelRange> levels;
    // The title comes first and the limit second; a row that gives one leaves the other empty.
    BulletinShape shape;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"levels", {"--exempt", "100-255,5"}, {{100, 255}, {5, 5}}, {}, ""},
      {"the last levels", {"--exempt", "1", "--exempt=2"}, {{2, 2}}, {}, ""},
      {"bad levels",
       {"--exempt", "100-300"},
       {},
       {},
       hinted("--exempt '100-300': the exempt levels are levels from 0 to 255 and ranges such "
              "as 100-255, split by commas")},
      {"a limit", {"--bulletin", "B", "--bulletin-limit", "20"}, {}, {std::nullopt, 20}, ""},
      {"a limit of 0",
       {"--bulletin", "B", "--bulletin-limit", "0"},
       {},
       {},
       hinted("--bulletin-limit '0': the bulletin's limit is a whole number of callers from 1 "
              "to 9999")},
      {"a limit not whole",
       {"--bulletin", "B", "--bulletin-limit", "2.5"},
       {},
       {},
       hinted("--bulletin-limit '2.5': the bulletin's limit is a whole number of callers from 1 "
              "to 9999")},
      {"a title in UTF-8 as the PC's bytes",
       {"--bulletin", "B", "--bulletin-title", "Caf\u00e9 \u2591 \u00bd"},
       {},
       {std::string("Caf\x82 \xB0 \xAB"), std::nullopt},
       ""},
      {"a title of 80",
       {"--bulletin", "B", "--bulletin-title", eighty},
       {},
       {},
       hinted("--bulletin-title 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
              "xxxxxxxxxxxxxxxx': the bulletin's title is 1 to 79 characters of the PC's "
              "character set, none a control")},
      {"a title with an escape",
       {"--bulletin", "B", "--bulletin-title", "\x1B[2J"},
       {},
       {},
       hinted("--bulletin-title ''$'\\033''[2J': the bulletin's title is 1 to 79 characters of "
              "the PC's character set, none a control")},
      {"a title with no PC glyph",
       {"--bulletin", "B", "--bulletin-title", "\u2014"},
       {},
       {},
       hinted("--bulletin-title '\u2014': the bulletin's title is 1 to 79 characters of the "
              "PC's character set, none a control")},
      {"a limit without a bulletin",
       {"--bulletin-limit", "5", "--csv", "c"},
       {},
       {},
       hinted("--bulletin-limit: there is no --bulletin FILE to write")},
      {"a header without a bulletin",
       {"--bulletin-header", "HEAD.ANS"},
       {},
       {},
       hinted("--bulletin-header: there is no --bulletin FILE to write")},
      {"an empty exempt names file",
       {"--exempt-names="},
       {},
       {},
       hinted("--exempt-names '': takes a file name")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    if (c.refusal.empty()) {
      EXPECT_EQ(request.action, Action::Run) << request.refusal;
      // Both fields are checked in every accepted row, so a row about levels also proves that the
      // bulletin's shape was left alone, and the other way round.
      EXPECT_EQ(request.exemptLevels, c.levels);
      EXPECT_EQ(request.bulletinDress.shape, c.shape);
    } else {
      EXPECT_EQ(request.action, Action::Refuse);
      EXPECT_EQ(request.refusal, c.refusal);
    }
  }
}

TEST(ShapingOptions, FilesNamedForTheRun) {
  const std::vector<std::string_view> arguments = {
      "--bulletin",        "ratios.html", "--exempt-names",    "sysops.txt",
      "--bulletin-header", "HEAD.ANS",    "--bulletin-footer", "FOOT.ANS"};
  const Request request = parse(arguments);
  ASSERT_EQ(request.action, Action::Run) << request.refusal;
  // Stops the test before the element below is read, since indexing an empty list is undefined.
  ASSERT_EQ(request.files.size(), 1U);
  // No --bulletin-format is given, so the format can only come from the name ratios.html.
  EXPECT_EQ(request.files[0].format, BulletinFormat::Html);
  EXPECT_EQ(request.exemptNamesPath, "sysops.txt");
  // A names file is enough to count as exempting callers, though no levels were given. The last
  // check shows the other side: with neither, it is false.
  EXPECT_TRUE(request.exemptsCallers());
  EXPECT_EQ(request.bulletinDress.headerPath, "HEAD.ANS");
  EXPECT_EQ(request.bulletinDress.footerPath, "FOOT.ANS");
  EXPECT_FALSE(parse(std::vector<std::string_view>{"--bulletin", "B"}).exemptsCallers());
}

// A file's lines are the command line's options: the same request as the
// same options typed, for options of every kind (answers, files, settings,
// shaping), so no option needs anything of its own to be read from a file.
TEST(OptionsFile, LinesAreTheOptionsTyped) {
  struct Case {
    const char* name;
    std::string file;
    // The same options as someone would type them. Spellings may differ from the file's, such as
    // -C for directory, because only the resulting requests are compared.
    std::vector<std::string_view> typed;
  };
  // A # after a blank starts a comment, so "ratio 10   # the limit" gives 10, while the # inside
  // "nightly#1.csv" belongs to the name. A value runs to the end of its line, blanks included, so
  // a title needs no quotes. Blanks around a line and the CR before its newline are dropped.
  const std::vector<Case> cases = {
      {"a board's night",
       "# The Marsh BBS, every night\n"
       "directory /srv/bbs\n"
       "mono\n"
       "ratio 10   # the limit\n"
       "low 10\n"
       "new 20\n"
       "output screen\n"
       "yes\n"
       "report violators\n"
       "\n"
       "bulletin BLT1\n"
       "bulletin-sort ratio\n"
       "bulletin-limit 20\n"
       "bulletin-title The 20 worst callers of the Marsh\n"
       "exempt 100-255\n"
       "csv nightly#1.csv\n",
       {"-C",
        "/srv/bbs",
        "--mono",
        "--ratio",
        "10",
        "--low",
        "10",
        "--new",
        "20",
        "--output",
        "screen",
        "--yes",
        "--report",
        "violators",
        "--bulletin",
        "BLT1",
        "--bulletin-sort",
        "ratio",
        "--bulletin-limit",
        "20",
        "--bulletin-title",
        "The 20 worst callers of the Marsh",
        "--exempt",
        "100-255",
        "--csv",
        "nightly#1.csv"}},
      {"CR LF, tabs, names with their dashes and values after =",
       "\t--ratio\t5\r\n--color\r\nsound=off\r\n  quiet  \r\nterminal ansi-bbs\r\n",
       {"--ratio", "5", "--color", "--sound", "off", "-q", "--terminal", "ansi-bbs"}},
      {"nothing but comments", "# none\n   # at all\n\n", {}},
      {"a last line without its end", "printer-charset utf-8", {"--printer-charset", "utf-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Files files{{{"board.conf", c.file}}};
    const std::vector<std::string_view> fromFile = {"--options-file", "board.conf"};
    const Request read = parse(fromFile, files);
    // Checked on its own so that a refused file shows its message, which the comparison below
    // would not print in readable form.
    EXPECT_EQ(read.action, Action::Run) << read.refusal;
    // Both sides go through parse, so this proves that file and command line agree; what each
    // option means is checked by the other tests.
    EXPECT_EQ(asked(read), asked(parse(c.typed)));
  }
}

// Read before the command line's own options: those typed after win, and
// each file is read in its turn.
TEST(OptionsFile, BeforeTheCommandLine) {
  // The files' options come before the typed ones wherever --options-file stands. Here the order
  // read is ratio 10, low 10, bulletin A, ratio 20, then ratio 5 and new 30. The last one counts,
  // so the limit is 5 although --ratio was typed in front of both files.
  const Files files{{{"a.conf", "ratio 10\nlow 10\nbulletin A\n"}, {"b.conf", "ratio 20\n"}}};
  const std::vector<std::string_view> arguments = {
      "--ratio", "5", "--options-file", "a.conf", "--options-file", "b.conf", "--new", "30"};
  const Request request = parse(arguments, files);
  ASSERT_EQ(request.action, Action::Run) << request.refusal;
  EXPECT_EQ(request.answers.ratioLimit, "5") << "typed after both files";
  EXPECT_EQ(request.answers.lowLevel, "10");
  EXPECT_EQ(request.answers.newLevel, "30");
  ASSERT_EQ(request.files.size(), 1U);
  EXPECT_EQ(request.files[0].path, "A");
  const std::vector<std::string_view> two = {"--options-file", "a.conf", "--options-file",
                                             "b.conf"};
  // With nothing typed over them, the ratio 10 of a.conf is replaced by the 20 of b.conf.
  EXPECT_EQ(parse(two, files).answers.ratioLimit, "20") << "the later file's";
}

TEST(OptionsFile, MistakesNameTheFileAndTheLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"a number that is none", "mono\nratio 1O\n",
       hinted("--options-file 'board.conf' line 2: --ratio '1O': the ratio limit question takes "
              "a number, such as 10")},
      {"an unknown option near a real one", "\n\nratoi 10\n",
       "quotaman: --options-file 'board.conf' line 3: unknown option '--ratoi=10'\n"
       "Did you mean '--ratio'?\nTry 'quotaman --help' for more information.\n"},
      {"a value it takes none", "yes please\n",
       hinted("--options-file 'board.conf' line 1: option '--yes' takes no value")},
      {"no value where one is needed", "bulletin\n",
       hinted("--options-file 'board.conf' line 1: option '--bulletin' needs a value")},
      {"a short option", "-q\n",
       hinted("--options-file 'board.conf' line 1: '-q': takes an option's long name")},
      {"another options file", "options-file other.conf\n",
       hinted("--options-file 'board.conf' line 1: --options-file: an options file names no "
              "other")},
      {"a bulletin setting without a bulletin", "bulletin-format ansi\n",
       hinted("--options-file 'board.conf' line 1: --bulletin-format: there is no --bulletin "
              "FILE to write")},
      {"an escape in a line", "output \x1B[2J\n",
       hinted("--options-file 'board.conf' line 1: --output ''$'\\033''[2J': the output question "
              "takes printer, screen or both (P, S or B)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Files files{{{"board.conf", c.file}}};
    const std::vector<std::string_view> arguments = {"--options-file", "board.conf"};
    const Request request = parse(arguments, files);
    EXPECT_EQ(request.action, Action::Refuse);
    EXPECT_EQ(request.refusal, c.refusal);
  }
  const std::vector<std::string_view> missing = {"--options-file", "gone.conf"};
  // The reader has no files, so it gives its reason. No line is named, since none was read.
  EXPECT_EQ(parse(missing, Files{}).refusal,
            hinted("--options-file 'gone.conf': No such file or directory"));
  const std::vector<std::string_view> empty = {"--options-file="};
  // The same reader would say that there is no such file, so the expected text shows that an empty
  // name is refused before any reading.
  EXPECT_EQ(parse(empty, Files{}).refusal, hinted("--options-file '': takes a file name"));
}

TEST(ShapingOptions, UsageListsEachOption) {
  const std::string text = usage();
  // The name of the value is searched for along with the option, so both have to match the usage.
  for (const char* option :
       {"--exempt LEVELS", "--exempt-names FILE", "--bulletin-limit N", "--bulletin-title TEXT",
        "--bulletin-header FILE", "--bulletin-footer FILE", "--options-file FILE", "html"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(text.find(option), std::string::npos);
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
