// The kind of terminal and the plain text's character set chosen from TERM
// and the locale's character set, and from those, the command line and the
// standard streams where the screen goes and how it is drawn.
#include "terminal/terminal_choice.h"

#include <gtest/gtest.h>

namespace quotaman {
namespace {

// Two functions share one table because they read different inputs: the terminal kind comes from
// TERM and the character set together, the plain text's set from the character set alone. So
// "syncterm" in UTF-8 gives AnsiBbs with Utf8 text, while "xterm" in IBM437 gives AnsiBbs with
// Cp437 text.
TEST(TerminalChoice, BbsTerminalsByTheirNameOrByACp437Locale) {
  struct Case {
    const char* name;
    const char* term;
    const char* codeset;
    TerminalKind kind;
    // Never Cp437 because of a BBS name in TERM: the rows that expect it all have a CP437
    // character set.
    TextCharset text;
  };
  // Names that match stand beside near misses, so that loosening the match to a bare prefix fails
  // here: "pcansi-25" is a variant but "pcansix" is not, "ansi80x25-mono" is but "ansi80x250" is
  // not, and "CP4370" is not CP437.
  const Case cases[] = {
      {"xterm in UTF-8", "xterm-256color", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"tmux", "tmux-256color", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"the Linux console", "linux", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"no TERM, the C locale", "", "ANSI_X3.4-1968", TerminalKind::Unicode, TextCharset::Utf8},
      {"ansi-bbs", "ansi-bbs", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"SyncTERM", "syncterm", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"ANSI.SYS's entry", "ansi", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"pcansi", "pcansi", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"a pcansi variant", "pcansi-25", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"only the pcansi- prefix", "pcansix", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"a name is matched whole", "ansi-color", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"a name in capitals, as telnet sends it", "ANSI", "UTF-8", TerminalKind::AnsiBbs,
       TextCharset::Utf8},
      {"a name in mixed case", "SyncTerm", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"a pcansi variant in capitals", "PCANSI-M", "UTF-8", TerminalKind::AnsiBbs,
       TextCharset::Utf8},
      {"xterm in capitals is still xterm", "XTERM", "UTF-8", TerminalKind::Unicode,
       TextCharset::Utf8},
      {"terminfo's ansi.sys", "ansi.sys", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"ansi.sysk", "ansi.sysk", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"ansi.sys-old", "ansi.sys-old", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"ansi80x25", "ansi80x25", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"an ansi80x25 variant", "ansi80x25-mono", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"ANSI.SYS in capitals", "ANSI.SYS", "UTF-8", TerminalKind::AnsiBbs, TextCharset::Utf8},
      {"only ansi.sys's own names", "ansi.sysx", "UTF-8", TerminalKind::Unicode, TextCharset::Utf8},
      {"only the ansi80x25- prefix", "ansi80x250", "UTF-8", TerminalKind::Unicode,
       TextCharset::Utf8},
      {"a dumb terminal is no BBS terminal", "dumb", "UTF-8", TerminalKind::Unicode,
       TextCharset::Utf8},
      {"glibc's name of CP437", "xterm", "IBM437", TerminalKind::AnsiBbs, TextCharset::Cp437},
      {"CP437", "xterm", "CP437", TerminalKind::AnsiBbs, TextCharset::Cp437},
      {"a character set in any case", "", "ibm437", TerminalKind::AnsiBbs, TextCharset::Cp437},
      {"another PC code page is not CP437", "xterm", "CP850", TerminalKind::Unicode,
       TextCharset::Utf8},
      {"nor is a name holding it", "xterm", "CP4370", TerminalKind::Unicode, TextCharset::Utf8},
  };
  for (const Case& c : cases) {
    // Puts the row's name into a failure message. As the checks are EXPECT, a failing row does not
    // stop the ones after it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultTerminalKind(c.term, c.codeset), c.kind);
    EXPECT_EQ(plainTextCharsetFor(c.codeset), c.text);
  }
}

TEST(TerminalChoice, OnlyADumbTerminalTakesTextLineByLine) {
  struct Case {
    const char* term;
    bool dumb;
  };
  // "dumber" and "dum" rule out a prefix match in either direction; the three spellings of "dumb"
  // show that case does not count.
  const Case cases[] = {
      {"dumb", true},    {"DUMB", true}, {"Dumb", true},  {"", false},      {"xterm", false},
      {"dumber", false}, {"dum", false}, {"ansi", false}, {"emacs", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(isDumbTerminal(c.term), c.dumb);
  }
}

// Each row changes a few facts of one baseline and lists the whole resulting choice, so a change
// in one rule also shows where it spills over into another field.
TEST(TerminalChoice, TheScreenGoesWhereStandardOutputCanShowIt) {
  // A sysop at xterm in UTF-8, the keys typed on the screen's terminal.
  constexpr ScreenFacts atXterm{.outputIsTerminal = true,
                                .inputIsOutputsTerminal = true,
                                .term = "xterm",
                                .codeset = "UTF-8"};
  // Works on a copy, so no row sees another's changes and the order of the rows does not matter. A
  // row's lambda names only what differs from the baseline; facts the baseline leaves out keep the
  // defaults of ScreenFacts.
  const auto with = [&atXterm](auto change) {
    ScreenFacts facts = atXterm;
    change(facts);
    return facts;
  };
  // Empty on purpose: no width is decided yet, and the terminal has to be asked. It is expected
  // only where the screen goes to a Unicode terminal that is also the keys' terminal and no width
  // was given.
  constexpr std::optional<GlyphWidth> measured;
  struct Case {
    const char* name;
    ScreenFacts facts;
    ScreenOutput output;
    TerminalKind terminal;
    std::optional<GlyphWidth> glyphs;
    TextCharset text;
    // Follows quiet alone: ReportOnly in every -q row, wherever the output goes, and Every in the
    // others.
    TranscriptRows rows;
    // Holds a value only when quiet meets PlainText output, and then equals `text`; it is empty
    // for quiet on a capable terminal and for quiet with a hidden screen.
    std::optional<TextCharset> quietText;
  };
  const Case cases[] = {
      {"a terminal that is the keys' too: the glyphs' width measured", atXterm,
       ScreenOutput::Terminal, TerminalKind::Unicode, measured, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"keys from elsewhere: no answer to wait for, one cell",
       with([](ScreenFacts& f) { f.inputIsOutputsTerminal = false; }), ScreenOutput::Terminal,
       TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8, TranscriptRows::Every,
       std::nullopt},
      {"--glyphs narrow is not measured",
       with([](ScreenFacts& f) { f.glyphs = GlyphWidth::Narrow; }), ScreenOutput::Terminal,
       TerminalKind::Unicode, GlyphWidth::Narrow, TextCharset::Utf8, TranscriptRows::Every,
       std::nullopt},
      {"a BBS terminal by its name draws bytes, not glyphs",
       with([](ScreenFacts& f) { f.term = "syncterm"; }), ScreenOutput::Terminal,
       TerminalKind::AnsiBbs, GlyphWidth::Unicode, TextCharset::Utf8, TranscriptRows::Every,
       std::nullopt},
      {"--terminal unicode over a BBS name is measured", with([](ScreenFacts& f) {
         // TERM and the option disagree here, so the row passes only if the option wins; the same
         // TERM without it gives AnsiBbs in the row before.
         f.term = "syncterm";
         f.terminal = TerminalKind::Unicode;
       }),
       ScreenOutput::Terminal, TerminalKind::Unicode, measured, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"--terminal ansi-bbs on xterm",
       with([](ScreenFacts& f) { f.terminal = TerminalKind::AnsiBbs; }), ScreenOutput::Terminal,
       TerminalKind::AnsiBbs, GlyphWidth::Unicode, TextCharset::Utf8, TranscriptRows::Every,
       std::nullopt},
      {"a dumb terminal gets plain text", with([](ScreenFacts& f) { f.term = "dumb"; }),
       ScreenOutput::PlainText, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"DUMB in capitals too", with([](ScreenFacts& f) { f.term = "DUMB"; }),
       ScreenOutput::PlainText, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"-q on a terminal shows every row, and no quiet text",
       with([](ScreenFacts& f) { f.quiet = true; }), ScreenOutput::Terminal, TerminalKind::Unicode,
       measured, TextCharset::Utf8, TranscriptRows::ReportOnly, std::nullopt},
      {"a pipe gets plain text", with([](ScreenFacts& f) {
         f.outputIsTerminal = false;
         f.inputIsOutputsTerminal = false;
       }),
       ScreenOutput::PlainText, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"-q into a pipe: the report alone, in UTF-8", with([](ScreenFacts& f) {
         f.quiet = true;
         f.outputIsTerminal = false;
         f.inputIsOutputsTerminal = false;
       }),
       ScreenOutput::PlainText, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::ReportOnly, TextCharset::Utf8},
      {"-q into a pipe under a CP437 locale: the text in CP437", with([](ScreenFacts& f) {
         f.quiet = true;
         f.outputIsTerminal = false;
         f.inputIsOutputsTerminal = false;
         // TERM is still "xterm", so the locale by itself turns the terminal kind to AnsiBbs and
         // both texts to Cp437, even though no terminal is drawn on.
         f.codeset = "IBM437";
       }),
       ScreenOutput::PlainText, TerminalKind::AnsiBbs, GlyphWidth::Unicode, TextCharset::Cp437,
       TranscriptRows::ReportOnly, TextCharset::Cp437},
      {"-q on a dumb terminal is quiet plain text", with([](ScreenFacts& f) {
         f.quiet = true;
         // Standard output is still a terminal here; the name "dumb" alone makes the output
         // PlainText, and with it gives a quiet text that -q on xterm does not have.
         f.term = "dumb";
       }),
       ScreenOutput::PlainText, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::ReportOnly, TextCharset::Utf8},
      {"a file of the report on standard output hides the screen", with([](ScreenFacts& f) {
         f.outputIsTerminal = false;
         // Takes precedence over plain text: a pipe without this flag expects PlainText. The keys'
         // fact stays true as in the baseline, yet the width is Unicode and not left to be
         // measured, since there is no screen to measure on.
         f.outputCarriesAFile = true;
       }),
       ScreenOutput::Hidden, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::Every, std::nullopt},
      {"-q with a file on standard output has no quiet text", with([](ScreenFacts& f) {
         // Quiet still narrows the rows to ReportOnly, but Hidden output leaves no place for a
         // quiet text.
         f.quiet = true;
         f.outputIsTerminal = false;
         f.outputCarriesAFile = true;
       }),
       ScreenOutput::Hidden, TerminalKind::Unicode, GlyphWidth::Unicode, TextCharset::Utf8,
       TranscriptRows::ReportOnly, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One call yields every field compared below, so a wrong row reports all its wrong fields
    // together.
    const ScreenChoice choice = chooseScreen(c.facts);
    EXPECT_EQ(choice.output, c.output);
    EXPECT_EQ(choice.settings.terminal, c.terminal);
    // Compares optionals: an empty one equals only another empty one, so a width settled too early
    // fails the rows that expect measuring, and a missing width fails the others.
    EXPECT_EQ(choice.settings.glyphs, c.glyphs);
    EXPECT_EQ(choice.settings.text, c.text);
    EXPECT_EQ(choice.settings.plainTextRows, c.rows);
    EXPECT_EQ(choice.quietText, c.quietText);
  }
}

}  // namespace
}  // namespace quotaman
