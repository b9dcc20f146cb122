// Which kind of terminal the screen is drawn for, and which character set
// the plain text is written in, when the command line does not say. Pure:
// the terminal's name (TERM) and the locale's character set come in as text
// (posix_terminal_environment.h reads them).
//
// A terminal made for bulletin boards names itself by TERM (SyncTERM sets
// "syncterm"; the terminfo entries of the PC's ANSI.SYS are "ansi",
// "pcansi" and its variants "pcansi-25", "pcansi-m" ..., "ansi.sys",
// "ansi.sysk", "ansi.sys-old" and "ansi80x25" with its variants), or runs
// under a locale whose character set is the PC's own, CP437. Names are
// matched in any case: telnet clients send theirs in capitals ("ANSI").
// A terminal named "dumb" (Emacs' shell, a bare serial line) moves no
// cursor: it gets the screens as plain text.
//
// From these and what the command line and the process's streams say comes
// where the screen goes and how it is drawn (chooseScreen).
#pragma once

#include <optional>
#include <string_view>

#include "console/screen_output.h"
#include "terminal/plain_text_transcript.h"
#include "terminal/terminal_frame.h"

namespace quotaman {

// Whether a character set name (nl_langinfo(CODESET)) is CP437, which glibc
// calls IBM437; in any case.
bool isCp437Charset(std::string_view codeset);

// AnsiBbs for a terminal named ansi-bbs, syncterm, ansi, pcansi, pcansi-*,
// ansi.sys, ansi.sysk, ansi.sys-old, ansi80x25 or ansi80x25-*, and under a
// CP437 locale; Unicode otherwise.
TerminalKind defaultTerminalKind(std::string_view term, std::string_view codeset);

// Whether the terminal of that name can only take text line by line (TERM
// "dumb", in any case).
bool isDumbTerminal(std::string_view term);

// CP437 under a CP437 locale, UTF-8 otherwise: the text is read in the
// locale's character set, whatever the terminal it is later shown on.
TextCharset plainTextCharsetFor(std::string_view codeset);

// How the screen is drawn, as the terminal session takes it.
struct SessionSettings {
  TerminalKind terminal = TerminalKind::Unicode;
  // None: measured by asking the terminal (TerminalDisplay::measureGlyphWidth),
  // which must then be standard input too, where its answer comes.
  std::optional<GlyphWidth> glyphs = GlyphWidth::Unicode;
  TextCharset text = TextCharset::Utf8;  // of the plain text
  // Which rows the plain text holds (every one, or the report alone); the
  // terminal shows every row whatever it says.
  TranscriptRows plainTextRows = TranscriptRows::Every;
};

// What the screen's place and drawing are chosen from.
struct ScreenFacts {
  // --terminal, --glyphs and -q; none: not given.
  std::optional<TerminalKind> terminal = {};
  std::optional<GlyphWidth> glyphs = {};
  bool quiet = false;
  bool outputIsTerminal = false;        // standard output is a terminal
  bool inputIsOutputsTerminal = false;  // standard input is that same terminal
  bool outputCarriesAFile = false;      // a file of the report goes to standard output
  std::string_view term = {};           // TERM, empty when unset
  std::string_view codeset = {};        // the locale's character set
};

struct ScreenChoice {
  ScreenOutput output = ScreenOutput::Terminal;
  SessionSettings settings;
  // The character set of a plain text that holds the report alone (-q),
  // after whose count line more lines may follow; none for any other screen.
  std::optional<TextCharset> quietText;
};

// The screen on the terminal; as plain text when standard output is no
// terminal or one that moves no cursor (TERM=dumb), with -q the report
// alone; hidden when standard output carries a file of the report. Drawn
// for the kind of terminal the command line names, else the one TERM and
// the locale's character set say; with the glyphs' width the command line
// names, else measured on a Unicode terminal that is standard input too
// (where its answer comes), else one cell.
ScreenChoice chooseScreen(const ScreenFacts& facts);

}  // namespace quotaman
