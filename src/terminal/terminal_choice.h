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
#pragma once

#include <string_view>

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

}  // namespace quotaman
