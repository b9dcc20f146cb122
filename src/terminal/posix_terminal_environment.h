// What the process's environment says about the terminal: its name (TERM)
// and the character set of the locale the sysop set (LANG, LC_ALL,
// LC_CTYPE). Adapter: getenv(3), newlocale(3) and nl_langinfo_l(3).
#pragma once

#include <string>

namespace quotaman {

struct TerminalEnvironment {
  std::string term;     // empty when TERM is not set
  std::string codeset;  // "UTF-8", "IBM437", "ANSI_X3.4-1968" ...
};

// The locale is looked at only for its character set, in a locale object
// of its own that is freed again: the program goes on in the C locale, so
// that nothing else it does depends on the locale, and keeps none of the
// locale's files mapped.
TerminalEnvironment readTerminalEnvironment();

}  // namespace quotaman
