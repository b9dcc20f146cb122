/*
 * Decides where the screen goes and how it is drawn, from plain values alone: nothing here asks
 * the system or keeps state. Two questions about names, whether the terminal is a bulletin board's
 * and whether the character set is CP437, feed chooseScreen, which lets explicit choices win and
 * fills in the rest. Its settings are what TerminalSession is built from.
 */
#include "terminal/terminal_choice.h"

#include <algorithm>
#include <array>

namespace quotaman {

namespace {

char upperCase(char c) {
  // Folds ASCII letters only, so the match does not depend on the locale.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `upper` is in capitals; `text` may be in any case.
bool equalInAnyCase(std::string_view text, std::string_view upper) {
  return std::ranges::equal(text, upper, [](char a, char b) { return upperCase(a) == b; });
}

bool startsInAnyCase(std::string_view text, std::string_view upper) {
  return text.size() >= upper.size() && equalInAnyCase(text.substr(0, upper.size()), upper);
}

}  // namespace

bool isCp437Charset(std::string_view codeset) {
  return equalInAnyCase(codeset, "CP437") || equalInAnyCase(codeset, "IBM437");
}

TerminalKind defaultTerminalKind(std::string_view term, std::string_view codeset) {
  constexpr std::array<std::string_view, 8> bbsTerminals = {"ANSI-BBS",     "SYNCTERM", "ANSI",
                                                            "PCANSI",       "ANSI.SYS", "ANSI.SYSK",
                                                            "ANSI.SYS-OLD", "ANSI80X25"};
  // The hyphen is part of the prefix: "pcansi-25" matches, "pcansi25" does not.
  constexpr std::array<std::string_view, 2> bbsPrefixes = {"PCANSI-", "ANSI80X25-"};
  const bool namedBbs =
      std::ranges::any_of(bbsTerminals,
                          [term](std::string_view name) { return equalInAnyCase(term, name); }) ||
      std::ranges::any_of(bbsPrefixes,
                          [term](std::string_view name) { return startsInAnyCase(term, name); });
  return namedBbs || isCp437Charset(codeset) ? TerminalKind::AnsiBbs : TerminalKind::Unicode;
}

bool isDumbTerminal(std::string_view term) {
  return equalInAnyCase(term, "DUMB");
}

TextCharset plainTextCharsetFor(std::string_view codeset) {
  return isCp437Charset(codeset) ? TextCharset::Cp437 : TextCharset::Utf8;
}

ScreenChoice chooseScreen(const ScreenFacts& facts) {
  ScreenChoice choice;
  const bool onTerminal = facts.outputIsTerminal && !isDumbTerminal(facts.term);
  // The terminal is tested first, so a file on standard output hides the screen only where there
  // is no usable terminal; a dumb one counts as none.
  choice.output = onTerminal                 ? ScreenOutput::Terminal
                  : facts.outputCarriesAFile ? ScreenOutput::Hidden
                                             : ScreenOutput::PlainText;
  SessionSettings& settings = choice.settings;
  settings.terminal = facts.terminal.value_or(defaultTerminalKind(facts.term, facts.codeset));
  settings.text = plainTextCharsetFor(facts.codeset);
  settings.plainTextRows = facts.quiet ? TranscriptRows::ReportOnly : TranscriptRows::Every;
  settings.glyphs = facts.glyphs;
  // Glyphs left empty make TerminalSession measure them. With TERM "xterm", a UTF-8 locale and
  // both streams on one terminal they stay empty; with input piped they become Unicode here.
  if (!settings.glyphs && (settings.terminal != TerminalKind::Unicode || !onTerminal ||
                           !facts.inputIsOutputsTerminal)) {
    settings.glyphs = GlyphWidth::Unicode;
  }
  if (facts.quiet && choice.output == ScreenOutput::PlainText) {
    choice.quietText = settings.text;
  }
  return choice;
}

}  // namespace quotaman
