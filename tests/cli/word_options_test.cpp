// The options that take one of a few words (the terminal, the glyphs, the
// printer's character set, the sound, the bulletin's form and order): each
// word in any case, the last given counting, and anything else refused with
// the words it takes, in the exact lines a refusal puts on standard error.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/refusal_lines.h"

namespace quotaman::CommandLine {
namespace {

using testing::hinted;

// What the six options leave in a request; the bulletin's form and order as
// its file is asked for, none without a bulletin.
struct Words {
  // No value here means that the line did not name a terminal, which is different from naming
  // either kind. The glyphs work the same way.
  std::optional<TerminalKind> terminal = std::nullopt;
  std::optional<GlyphWidth> glyphs = std::nullopt;
  // The character set and the sound are plain values, so a default that was typed looks the same
  // as one left out. These defaults must match those of Request, because the row without arguments
  // expects a Words with nothing set.
  PrinterCharset printerCharset = PrinterCharset::Cp437;
  SoundChoice sound = SoundChoice::Automatic;
  std::optional<BulletinFormat> bulletinFormat = std::nullopt;
  std::optional<BulletinOrder> bulletinOrder = std::nullopt;

  // EXPECT_EQ on two Words needs this, and a field added to the struct is compared without further
  // work.
  bool operator==(const Words&) const = default;
};

Words wordsOf(const Request& request) {
  // The bulletin's two fields start empty and stay so when the request has no bulletin among its
  // files.
  Words words{request.terminal, request.glyphs, request.printerCharset, request.sound, {}, {}};
  for (const ReportFileRequest& file : request.files) {
    // Form and order are read from the bulletin's entry alone; a csv or json entry would otherwise
    // overwrite them with values that mean nothing for it.
    if (file.kind == ReportFileKind::Bulletin) {
      words.bulletinFormat = file.format;
      words.bulletinOrder = file.order;
    }
  }
  return words;
}

// GoogleTest finds this function by its name and the namespace of Words, and uses it to print both
// sides of a failed comparison. Without it the failure would show raw bytes.
void PrintTo(const Words& words, std::ostream* out) {
  // Generic because the optionals hold different enums. Scoped enums do not print by themselves,
  // so a choice is shown as its number and a missing one as "none".
  const auto shown = [](const auto& choice) {
    return choice ? std::to_string(static_cast<int>(*choice)) : std::string("none");
  };
  *out << "terminal " << shown(words.terminal) << ", glyphs " << shown(words.glyphs) << ", printer "
       << static_cast<int>(words.printerCharset) << ", sound " << static_cast<int>(words.sound)
       << ", bulletin " << shown(words.bulletinFormat) << " " << shown(words.bulletinOrder);
}

TEST(WordOptions, ReadEachWordInAnyCaseAndRefuseAnyOther) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // The rows name just the fields their options change; the others keep the defaults of Words.
    // In a refused row it is left empty and not compared.
    Words words;
    std::string refusal;
  };
  using Format = BulletinFormat;
  using Order = BulletinOrder;
  // Words match whole and in any case: ANSI-BBS is taken, while "ansi" and "utf8" are refused and
  // not completed. When an option is repeated the last one counts, even when it goes back to the
  // default, as cp437 after UTF-8 does. The row with B.TXT asks for pcboard outright, so the form
  // given must win over the one its name would suggest. A value that begins with ESC is quoted as
  // ''$'\033''[2J': an empty quoted piece, the escaped byte, then the rest.
  const Case cases[] = {
      {"none: chosen at the start, the PC's bytes to the printer, the sound auto", {}, {}, ""},

      {"an ANSI-BBS terminal", {"--terminal", "ansi-bbs"}, {.terminal = TerminalKind::AnsiBbs}, ""},
      {"a Unicode terminal", {"--terminal=unicode"}, {.terminal = TerminalKind::Unicode}, ""},
      {"a word in any case", {"--terminal=ANSI-BBS"}, {.terminal = TerminalKind::AnsiBbs}, ""},
      {"the last terminal given",
       {"--terminal", "ansi-bbs", "--terminal", "unicode"},
       {.terminal = TerminalKind::Unicode},
       ""},
      {"an unknown terminal",
       {"--terminal", "vt100"},
       {},
       hinted("--terminal 'vt100': the terminal is ansi-bbs or unicode")},
      {"no prefix of a terminal word",
       {"--terminal=ansi"},
       {},
       hinted("--terminal 'ansi': the terminal is ansi-bbs or unicode")},
      {"a terminal word that would clear the screen",
       {"--terminal", "\x1b[2J"},
       {},
       hinted("--terminal ''$'\\033''[2J': the terminal is ansi-bbs or unicode")},

      {"narrow glyphs", {"--glyphs", "narrow"}, {.glyphs = GlyphWidth::Narrow}, ""},
      {"the Unicode glyphs", {"--glyphs=unicode"}, {.glyphs = GlyphWidth::Unicode}, ""},
      {"an unknown width",
       {"--glyphs", "wide"},
       {},
       hinted("--glyphs 'wide': the glyphs' width is unicode or narrow")},
      {"a setting without its value", {"--glyphs"}, {}, hinted("option '--glyphs' needs a value")},

      {"the printer in UTF-8",
       {"--printer-charset", "utf-8"},
       {.printerCharset = PrinterCharset::Utf8},
       ""},
      {"the printer in CP437 after UTF-8",
       {"--printer-charset=UTF-8", "--printer-charset", "cp437"},
       {.printerCharset = PrinterCharset::Cp437},
       ""},
      {"utf8 without its dash",
       {"--printer-charset", "utf8"},
       {},
       hinted("--printer-charset 'utf8': the printer's character set is cp437 or utf-8")},
      {"all three",
       {"--glyphs", "narrow", "--printer-charset", "utf-8", "--terminal", "unicode"},
       {.terminal = TerminalKind::Unicode,
        .glyphs = GlyphWidth::Narrow,
        .printerCharset = PrinterCharset::Utf8},
       ""},

      {"the sound auto", {"--sound", "auto"}, {.sound = SoundChoice::Automatic}, ""},
      {"the sound on the device", {"--sound", "device"}, {.sound = SoundChoice::Device}, ""},
      {"the bell, attached", {"--sound=bell"}, {.sound = SoundChoice::Bell}, ""},
      {"the sound off", {"--sound", "off"}, {.sound = SoundChoice::Off}, ""},
      {"the sound in capitals", {"--sound", "OFF"}, {.sound = SoundChoice::Off}, ""},
      {"the last sound given",
       {"--sound", "off", "--sound=bell"},
       {.sound = SoundChoice::Bell},
       ""},
      {"the sound beside the answers",
       {"--mono", "--sound", "bell", "--ratio", "10"},
       {.sound = SoundChoice::Bell},
       ""},
      {"another sound",
       {"--sound", "loud"},
       {},
       hinted("--sound 'loud': the sound is auto, device, bell or off")},
      {"an empty sound",
       {"--sound="},
       {},
       hinted("--sound '': the sound is auto, device, bell or off")},
      {"the sound without its value", {"--sound"}, {}, hinted("option '--sound' needs a value")},
      {"a control byte in the sound, escaped",
       {"--sound", "of\x1b[2Jf"},
       {},
       hinted("--sound 'of'$'\\033''[2Jf': the sound is auto, device, bell or off")},
      {"no prefix of the sound's name, and the option near it suggested",
       {"--soun", "off"},
       {},
       "quotaman: unknown option '--soun'\nDid you mean '--sound'?\n"
       "Try 'quotaman --help' for more information.\n"},

      {"a PCBoard bulletin",
       {"--bulletin", "B.TXT", "--bulletin-format", "pcboard"},
       {.bulletinFormat = Format::PcBoard, .bulletinOrder = Order::Report},
       ""},
      {"an ANSI bulletin in capitals",
       {"--bulletin", "B", "--bulletin-format=ANSI"},
       {.bulletinFormat = Format::Ansi, .bulletinOrder = Order::Report},
       ""},
      {"a web page after a plain one",
       {"--bulletin-format", "plain", "--bulletin", "B", "--bulletin-format", "html"},
       {.bulletinFormat = Format::Html, .bulletinOrder = Order::Report},
       ""},
      {"the bulletin by ratio",
       {"--bulletin", "B", "--bulletin-sort", "RATIO"},
       {.bulletinFormat = Format::PcBoard, .bulletinOrder = Order::Ratio},
       ""},
      {"the bulletin in the report's order after ratio",
       {"--bulletin", "B", "--bulletin-sort=ratio", "--bulletin-sort", "report"},
       {.bulletinFormat = Format::PcBoard, .bulletinOrder = Order::Report},
       ""},
      {"an unknown form",
       {"--bulletin", "B", "--bulletin-format", "rip"},
       {},
       hinted("--bulletin-format 'rip': the bulletin's form is pcboard, ansi, plain or html")},
      {"an unknown order",
       {"--bulletin", "B", "--bulletin-sort", "name"},
       {},
       hinted("--bulletin-sort 'name': the bulletin's order is report or ratio")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // The refusal is compared first and in full, so a row that should be accepted but is not shows
    // the reason in its failure.
    EXPECT_EQ(request.refusal, c.refusal);
    EXPECT_EQ(request.action, c.refusal.empty() ? Action::Run : Action::Refuse);
    // After a refusal the fields are not checked, so no rule is set here for what a refused
    // request leaves in them.
    if (c.refusal.empty()) {
      EXPECT_EQ(wordsOf(request), c.words);
    }
  }
}

// --help names each option with the words it takes.
TEST(WordOptions, TheHelpNamesEachOptionAndItsWords) {
  struct Case {
    // The option as the usage writes it, with its placeholder or its words.
    const char* option;
    std::vector<const char*> words;
  };
  // SET and HOW are placeholders, so the words of those two options do not stand in the option's
  // own text and have to be found elsewhere in the usage. That is why the words are listed apart
  // from the option in each row.
  const Case cases[] = {
      {"--terminal ansi-bbs|unicode", {"ansi-bbs", "unicode"}},
      {"--glyphs unicode|narrow", {"unicode", "narrow"}},
      {"--printer-charset SET", {"cp437", "utf-8"}},
      {"--sound HOW", {"auto", "device", "bell", "off"}},
      {"--bulletin-format pcboard|ansi|plain", {"pcboard", "ansi", "plain", "html"}},
      {"--bulletin-sort report|ratio", {"report", "ratio"}},
  };
  const std::string text = usage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_NE(text.find(c.option), std::string::npos);
    for (const char* word : c.words) {
      // This trace nests inside the one for the option, so a failure names both the option and the
      // missing word.
      SCOPED_TRACE(word);
      EXPECT_NE(text.find(word), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
