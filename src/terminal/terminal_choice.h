// Which kind of terminal the screen is drawn for, and which character set
// the plain text is written in, when the command line does not say. Pure:
// the terminal's name (TERM) and the locale's character set come in as text
// (posix_terminal_environment.h reads them).
//
// A terminal made for bulletin boards names itself by TERM (SyncTERM sets
// "syncterm"; the terminfo entries of the PC's ANSI.SYS are "ansi",
// "pcansi" and its variants "pcansi-25", "pcansi-m" ...), or runs under a
// locale whose character set is the PC's own, CP437.
#pragma once

#include <string_view>

#include "terminal/plain_text_transcript.h"
#include "terminal/terminal_frame.h"

namespace quotaman {

// Whether a character set name (nl_langinfo(CODESET)) is CP437, which glibc
// calls IBM437; in any case.
bool isCp437Charset(std::string_view codeset);

// ansiBbs for a terminal named ansi-bbs, syncterm, ansi, pcansi or pcansi-*
// and under a CP437 locale; unicode otherwise.
TerminalKind defaultTerminalKind(std::string_view term, std::string_view codeset);

// CP437 under a CP437 locale, UTF-8 otherwise: the text is read in the
// locale's character set, whatever the terminal it is later shown on.
TextCharset plainTextCharsetFor(std::string_view codeset);

}  // namespace quotaman
