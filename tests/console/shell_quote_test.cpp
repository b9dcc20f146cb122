/*
 * Holds shellQuoted to three measures: a table of exact texts, the C library's view of what is
 * printable, and a rule on which bytes may appear in the result. The table fixes how quotes and
 * escapes are joined. The second test walks the code points from U+0080 to U+1FFFF, and the third
 * feeds in every byte value, alone and beside a quote.
 */
#include "console/shell_quote.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <string>
#include <vector>

namespace quotaman {
namespace {

// The expected texts are what GNU coreutils' ls prints for a file of that
// name with LC_ALL=C.UTF-8 and --quoting-style=shell-escape-always.
TEST(ShellQuoted, QuotesAndEscapesAsGnuTools) {
  struct Case {
    const char* name;
    // A std::string because the NUL case has a zero byte in its middle, which needs an explicit
    // length.
    std::string text;
    std::string expected;
  };
  // Kept text stands in '...' and a run of escaped bytes in $'...', so a tab between a and b gives
  // three pieces. A text that begins with an escape still opens with an empty ''. A single quote
  // moves the whole text into double quotes, unless a shell character such as $ or an escaped byte
  // is present; then the quote is written as \' between the quoted pieces.
  const std::vector<Case> cases = {
      {"empty", "", "''"},
      {"plain word", "1", "'1'"},
      {"blank", "a b", "'a b'"},
      {"a path", "/tmp/board 2", "'/tmp/board 2'"},
      {"ESC and BEL of a title sequence", "1\x1b]0;PWNED\a", "'1'$'\\033'']0;PWNED'$'\\a'"},
      {"a colour sequence in an option", "--\x1b[31mx", "'--'$'\\033''[31mx'"},
      {"newline", "nl\nnope", "'nl'$'\\n''nope'"},
      {"tab", "a\tb", "'a'$'\\t''b'"},
      {"a control first", "\x01", "''$'\\001'"},
      {"controls in a row", "\b\f\r\v", "''$'\\b\\f\\r\\v'"},
      {"NUL", std::string("a\0b", 3), "'a'$'\\0''b'"},
      {"DEL and a lone continuation byte", "\x7f\x80", "''$'\\177\\200'"},
      {"shell characters stay in single quotes", "$x `y` \\z!", "'$x `y` \\z!'"},
      {"a quote alone", "'", "\"'\""},
      {"a quote in a word", "it's", "\"it's\""},
      {"a quote with a UTF-8 letter", "it's\xc3\xa9", "\"it's\xc3\xa9\""},
      {"a quote with a shell character", "it's$x", "'it'\\''s$x'"},
      {"a quote after a newline", "\n'", "''$'\\n'\\'''"},
      {"a quote between a newline and a letter", "\n'a", "''$'\\n'\\''a'"},
      {"a UTF-8 letter", "caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"a UTF-8 character of four bytes",
       "a\xf0\x9f\x98\x80"
       "b",
       "'a\xf0\x9f\x98\x80"
       "b'"},
      {"invalid UTF-8", "bad\xff\xc3", "'bad'$'\\377\\303'"},
      {"a cut UTF-8 character", "\xe2\x80X", "''$'\\342\\200''X'"},
      {"a C1 control in UTF-8 (CSI)", "c1\xc2\x9bx", "'c1'$'\\302\\233''x'"},
      {"an overlong form", "\xc0\x80", "''$'\\300\\200'"},
      {"a surrogate", "\xed\xa0\x80", "''$'\\355\\240\\200'"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
      {"the line separator", "\xe2\x80\xa8", "''$'\\342\\200\\250'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shellQuoted(c.text), c.expected);
  }
}

// A character stays as it is exactly where the C library's UTF-8 locale
// calls it printable, over the first two planes (every script, the
// emoji): the reference the quoting follows, asked independently here.
TEST(ShellQuoted, KeepsWhatTheCLibraryCallsPrintable) {
  // This locale object is handed to iswprint_l directly, so the process's own locale stays as it
  // was.
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Must stop the test here, since iswprint_l has no defined behaviour with a null locale.
  ASSERT_NE(utf8, static_cast<locale_t>(0)) << "no C.UTF-8 locale";
  // Has no one-byte branch, so c must be at least 0x80. U+00E9 gives 0xC0 | 3 = C3, then 0x80 |
  // 0x29 = A9; the last byte is formed alike for all lengths.
  const auto encoded = [](char32_t c) {
    std::string bytes;
    if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    bytes += static_cast<char>(0x80 | (c & 0x3F));
    return bytes;
  };
  int differ = 0;
  for (char32_t c = 0x80; c < 0x20000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;  // surrogates are no characters
    }
    const std::string text = encoded(c);
    const bool kept = shellQuoted(text) == "'" + text + "'";
    const bool printable = ::iswprint_l(static_cast<wint_t>(c), utf8) != 0;
    // The count goes up only on a mismatch, and past five it still rises without a message, so the
    // final check reports the full number.
    if (kept != printable && ++differ <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c)
                    << (kept ? " kept" : " escaped");
    }
  }
  EXPECT_EQ(differ, 0);
  ::freelocale(utf8);
}

// Whatever the bytes, the message gets none that a terminal acts on: no
// control byte and no DEL, and no C1 control in UTF-8.
TEST(ShellQuoted, LeavesNoControlByte) {
  std::vector<std::string> texts;
  for (int byte = 0; byte < 256; ++byte) {
    texts.emplace_back(1, static_cast<char>(byte));
    // The x before and the quote after make the byte pass through the switches between kept text,
    // escapes and quote handling.
    texts.push_back(std::string("x").append(1, static_cast<char>(byte)).append("'y"));
  }
  // C2 80 to C2 9F are the UTF-8 forms of U+0080 to U+009F, the C1 controls.
  for (int second = 0x80; second <= 0x9F; ++second) {
    texts.push_back(std::string("\xc2").append(1, static_cast<char>(second)));
  }
  for (const std::string& text : texts) {
    const std::string quoted = shellQuoted(text);
    for (const char c : quoted) {
      // Without the unsigned cast, bytes from 0x80 up would compare as negative where char is
      // signed and fail the check.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int{byte} << " in " << quoted;
    }
    // Both bytes of a C1 control pass the check above, so the pairs need a search of their own.
    EXPECT_EQ(quoted.find("\xc2\x80"), std::string::npos);
    EXPECT_EQ(quoted.find("\xc2\x9b"), std::string::npos) << quoted;
  }
}

}  // namespace
}  // namespace quotaman
