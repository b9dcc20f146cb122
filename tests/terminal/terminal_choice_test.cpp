// The kind of terminal and the plain text's character set chosen from TERM
// and the locale's character set.
#include "terminal/terminal_choice.h"

#include <gtest/gtest.h>

namespace quotaman {
namespace {

TEST(TerminalChoice, BbsTerminalsByTheirNameOrByACp437Locale) {
  struct Case {
    const char* name;
    const char* term;
    const char* codeset;
    TerminalKind kind;
    TextCharset text;
  };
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
  const Case cases[] = {
      {"dumb", true},    {"DUMB", true}, {"Dumb", true},  {"", false},      {"xterm", false},
      {"dumber", false}, {"dum", false}, {"ansi", false}, {"emacs", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(isDumbTerminal(c.term), c.dumb);
  }
}

}  // namespace
}  // namespace quotaman
