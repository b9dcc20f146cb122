#include "terminal/posix_terminal_environment.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

namespace quotaman {

TerminalEnvironment readTerminalEnvironment() {
  TerminalEnvironment environment;
  if (const char* term = std::getenv("TERM")) {
    environment.term = term;
  }
  // A locale that is not installed leaves the C locale in place, whose
  // character set is ASCII.
  const bool localeTaken = std::setlocale(LC_CTYPE, "") != nullptr;
  environment.codeset = nl_langinfo(CODESET);
  if (localeTaken) {
    std::setlocale(LC_CTYPE, "C");
  }
  return environment;
}

}  // namespace quotaman
