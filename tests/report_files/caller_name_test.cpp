// A caller's name outside the report: in UTF-8 for scripts, and in the PC's
// character set with drawn look-alikes of the control bytes for callers.
#include "report_files/caller_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quotaman {
namespace {

TEST(CallerName, Utf8NameWithTrailingBlanksCut) {
  struct Case {
    const char* name;
    std::string stored;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"blanks after the name", "DORA HEMLOCK" + std::string(13, ' '), "DORA HEMLOCK"},
      {"NULs after the name", "DORA" + std::string(21, '\0'), "DORA"},
      {"blanks and NULs mixed", std::string("AB \0 \0", 6), "AB"},
      {"inner blanks kept", "  DORA  HEMLOCK   ", "  DORA  HEMLOCK"},
      {"PC letters", "\x82MILE \x94", "\xC3\xA9MILE \xC3\xB6"},
      {"pictures of control bytes", "\x01\x1B\x07\x0D\x0A", "☺←•♪◙"},
      {"block and house", "\xDB\x7F", "█⌂"},
      {"no-break space is no blank", "A\xFF", "A\u00A0"},
      {"all blank", std::string(25, ' '), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(callerNameUtf8(c.stored), c.expected);
  }
}

// Every byte: the drawn ones stay themselves, the control bytes become
// drawn ones, so no name can make a caller's terminal do anything.
TEST(CallerName, DisplayBytesAreAllDrawn) {
  for (int stored = 0; stored < 256; ++stored) {
    SCOPED_TRACE(stored);
    const std::uint8_t shown = displayByte(static_cast<std::uint8_t>(stored));
    const bool control = stored < 0x20 || stored == 0x7F;
    EXPECT_TRUE(shown >= 0x20 && shown != 0x7F) << "shown as " << int{shown};
    if (!control) {
      EXPECT_EQ(shown, stored);
    }
  }
}

TEST(CallerName, LookAlikes) {
  struct Case {
    const char* name;
    std::uint8_t stored;
    std::uint8_t shown;
  };
  const std::vector<Case> cases = {
      {"NUL is a blank", 0x00, ' '},
      {"bullet", 0x07, 0xF9},
      {"left arrow (ESC)", 0x1B, '<'},
      {"right arrow (DOS end of file)", 0x1A, '>'},
      {"up arrow", 0x18, '^'},
      {"down triangle", 0x1F, 'v'},
      {"eighth note (CR)", 0x0D, 0xFE},
      {"inverse circle (LF)", 0x0A, 0xDB},
      {"house", 0x7F, '^'},
      {"letter", 'A', 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(displayByte(c.stored), c.shown);
  }
  EXPECT_EQ(displayName(std::string("\x1B[2J", 4)), "<[2J");
}

}  // namespace
}  // namespace quotaman
