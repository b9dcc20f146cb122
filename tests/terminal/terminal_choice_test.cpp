// The kind of terminal and the plain text's character set chosen from TERM
// and the locale's character set.
#include "terminal/terminal_choice.h"

#include <gtest/gtest.h>

namespace quotaman {
namespace {

// Two answers are checked for each row. The kind of terminal depends on both inputs: a BBS name in
// TERM or a CP437 codeset is enough by itself to give ansiBbs. The text's character set depends on
// the codeset alone, so "ansi-bbs" with UTF-8 is a BBS terminal whose plain text is still UTF-8.
TEST(TerminalChoice, BbsTerminalsByTheirNameOrByACp437Locale) {
  struct Case {
    const char* name;
    const char* term;
    const char* codeset;
    TerminalKind kind;
    TextCharset text;
  };
  // Matches stand beside near misses that mark the limits: "pcansi-25" counts but "pcansix" does
  // not, and "ibm437" counts in lower case while TERM's "ANSI" in capitals does not.
  const Case cases[] = {
      {"xterm in UTF-8", "xterm-256color", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"tmux", "tmux-256color", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"the Linux console", "linux", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"no TERM, the C locale", "", "ANSI_X3.4-1968", TerminalKind::unicode, TextCharset::utf8},
      {"ansi-bbs", "ansi-bbs", "UTF-8", TerminalKind::ansiBbs, TextCharset::utf8},
      {"SyncTERM", "syncterm", "UTF-8", TerminalKind::ansiBbs, TextCharset::utf8},
      {"ANSI.SYS's entry", "ansi", "UTF-8", TerminalKind::ansiBbs, TextCharset::utf8},
      {"pcansi", "pcansi", "UTF-8", TerminalKind::ansiBbs, TextCharset::utf8},
      {"a pcansi variant", "pcansi-25", "UTF-8", TerminalKind::ansiBbs, TextCharset::utf8},
      {"only the pcansi- prefix", "pcansix", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"a name is matched whole", "ansi-color", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"names in their case only", "ANSI", "UTF-8", TerminalKind::unicode, TextCharset::utf8},
      {"glibc's name of CP437", "xterm", "IBM437", TerminalKind::ansiBbs, TextCharset::cp437},
      {"CP437", "xterm", "CP437", TerminalKind::ansiBbs, TextCharset::cp437},
      {"a character set in any case", "", "ibm437", TerminalKind::ansiBbs, TextCharset::cp437},
      {"another PC code page is not CP437", "xterm", "CP850", TerminalKind::unicode,
       TextCharset::utf8},
      {"nor is a name holding it", "xterm", "CP4370", TerminalKind::unicode, TextCharset::utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultTerminalKind(c.term, c.codeset), c.kind);
    // Only the codeset is passed, so a row with a BBS name and UTF-8 would fail here if the text
    // followed the kind of terminal instead.
    EXPECT_EQ(plainTextCharsetFor(c.codeset), c.text);
  }
}

}  // namespace
}  // namespace quotaman
