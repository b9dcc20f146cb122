#include "terminal/posix_terminal_environment.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace quotaman {

TerminalEnvironment readTerminalEnvironment() {
  TerminalEnvironment environment;
  if (const char* term = std::getenv("TERM")) {
    environment.term = term;
  }
  // A locale that is not installed leaves the C locale, whose character
  // set is ASCII.
  if (const locale_t sysops = newlocale(LC_CTYPE_MASK, "", locale_t{}); sysops != locale_t{}) {
    environment.codeset = nl_langinfo_l(CODESET, sysops);
    freelocale(sysops);
  } else {
    environment.codeset = nl_langinfo(CODESET);
  }
  return environment;
}

}  // namespace quotaman
