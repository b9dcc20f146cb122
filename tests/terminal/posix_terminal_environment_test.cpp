// The terminal's name and the character set of the sysop's locale, read
// from the environment with the program left in the C locale and no file
// of the locale kept mapped.
#include "terminal/posix_terminal_environment.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace quotaman {
namespace {

// Sets or unsets a variable for one scope, and puts it back as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) {
      before_ = before;
    }
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedVariable() {
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// Whether a file of the C.UTF-8 locale's LC_CTYPE is mapped into this process.
bool ctypeFileMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/LC_CTYPE") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(TerminalEnvironment, TheLocalesCharacterSetWithTheCLocaleKept) {
  struct Case {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* codeset;
  };
  // C.UTF-8 is part of Debian's libc; a locale that is not installed is
  // the C locale's ASCII.
  const Case cases[] = {
      {"LANG", nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {"LC_CTYPE over LANG", nullptr, "C.UTF-8", "C", "UTF-8"},
      {"LC_ALL over both", "C", "C.UTF-8", "C.UTF-8", "ANSI_X3.4-1968"},
      {"an empty LC_ALL is not set", "", nullptr, "C.UTF-8", "UTF-8"},
      {"a locale that is not installed", nullptr, nullptr, "xx_XX.UTF-8", "ANSI_X3.4-1968"},
      {"no locale at all", nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
  };
  const ScopedVariable term("TERM", "xterm-256color");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedVariable lcAll("LC_ALL", c.lcAll);
    const ScopedVariable lcCtype("LC_CTYPE", c.lcCtype);
    const ScopedVariable lang("LANG", c.lang);
    const TerminalEnvironment environment = readTerminalEnvironment();
    EXPECT_EQ(environment.term, "xterm-256color");
    EXPECT_EQ(environment.codeset, c.codeset);
    EXPECT_STREQ(nl_langinfo(CODESET), "ANSI_X3.4-1968") << "the program stays in the C locale";
  }
}

TEST(TerminalEnvironment, NoFileOfTheLocaleStaysMapped) {
  if (ctypeFileMapped()) {
    GTEST_SKIP() << "a locale was mapped before the test";
  }
  const ScopedVariable lcAll("LC_ALL", "C.UTF-8");
  ASSERT_EQ(readTerminalEnvironment().codeset, "UTF-8");
  EXPECT_FALSE(ctypeFileMapped());
}

}  // namespace
}  // namespace quotaman
