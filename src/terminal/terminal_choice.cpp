/*
 * Picks defaults from two names by plain text comparison: the locale's character set decides the
 * text's encoding, and either name alone can make the terminal ansiBbs.
 */
#include "terminal/terminal_choice.h"

#include <algorithm>
#include <array>

namespace quotaman {

namespace {

char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the first text is folded, so the second must be given in capitals: "cp437" matches "CP437",
// "CP4370" does not.
bool equalInAnyCase(std::string_view text, std::string_view upper) {
  return std::ranges::equal(text, upper, [](char a, char b) { return upperCase(a) == b; });
}

}  // namespace

bool isCp437Charset(std::string_view codeset) {
  return equalInAnyCase(codeset, "CP437") || equalInAnyCase(codeset, "IBM437");
}

TerminalKind defaultTerminalKind(std::string_view term, std::string_view codeset) {
  constexpr std::array<std::string_view, 4> bbsTerminals = {"ansi-bbs", "syncterm", "ansi",
                                                            "pcansi"};
  // TERM is matched case and all: "pcansi-25" passes by its prefix, "ANSI" does not.
  const bool namedBbs =
      std::ranges::find(bbsTerminals, term) != bbsTerminals.end() || term.starts_with("pcansi-");
  return namedBbs || isCp437Charset(codeset) ? TerminalKind::ansiBbs : TerminalKind::unicode;
}

TextCharset plainTextCharsetFor(std::string_view codeset) {
  return isCp437Charset(codeset) ? TextCharset::cp437 : TextCharset::utf8;
}

}  // namespace quotaman
