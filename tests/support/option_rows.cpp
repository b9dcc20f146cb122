/*
 * Searches help and manual text for option names, judging each hit by the characters beside it,
 * since one name can be the start of another.
 */
#include "support/option_rows.h"

namespace quotaman::testing {

namespace {

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool namesWhole(std::string_view text, std::string_view phrase) {
  // A rejected hit moves the search on by one character, so a longer name early in the text does
  // not hide the right one further on.
  for (std::size_t at = text.find(phrase); at != std::string_view::npos;
       at = text.find(phrase, at + 1)) {
    const std::size_t end = at + phrase.size();
    const bool startsClean = at == 0 || !isNameCharacter(text[at - 1]);
    const bool endsClean = end == text.size() || !isNameCharacter(text[end]);
    if (startsClean && endsClean) {
      return true;
    }
  }
  return false;
}

bool manualNames(std::string_view manual, std::string_view option) {
  std::string roff;
  for (char c : option) {
    roff += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  for (std::size_t at = manual.find(roff); at != std::string_view::npos;
       at = manual.find(roff, at + 1)) {
    const std::string_view after = manual.substr(at + roff.size());
    // An escaped hyphen begins with a backslash, which is no name character, so it needs its own
    // test: "\-\-bulletin" must not be found in "\-\-bulletin\-sort".
    if (!after.starts_with("\\-") && (after.empty() || !isNameCharacter(after.front()))) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> longOptionsIn(std::string_view text) {
  std::vector<std::string> names;
  for (std::size_t at = text.find("--"); at != std::string_view::npos; at = text.find("--", at)) {
    std::size_t end = at + 2;
    while (end < text.size() && isNameCharacter(text[end])) {
      ++end;
    }
    names.emplace_back(text.substr(at, end - at));
    // The search goes on behind the name, so hyphens inside it do not start another.
    at = end;
  }
  return names;
}

}  // namespace quotaman::testing
