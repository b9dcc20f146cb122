// The text entry rule and the number entry rule on any entry at all. The
// number is checked against strtof on the number's own text, read off the
// entry here by the grammar of a number entry, so that any disagreement in
// scanning or rounding shows.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/entry_rules.h"
#include "fuzz_check.h"
#include "console/run_error.h"

namespace {

using quotaman::RunError;

// Compares against ASCII directly, so a raw input byte that is a negative char is simply not a
// digit.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The result an entry must give: a value, or nullopt for RunError 6.
struct Expected {
  std::optional<float> value;
};

// Gives the digit's value, or -1 when it does not belong to the base. The starting 99 exceeds any
// base used here, so other characters fail too: '9' in base 8 gives -1, 'f' in base 16 gives 15.
int baseDigit(char c, int base) {
  int value = 99;
  if (isDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

Expected expectedAmpersand(std::string_view text) {
  int base = 8;
  if (!text.empty()) {
    const char mark = text.front();
    if (mark == 'H' || mark == 'h') base = 16;
    if (mark == 'B' || mark == 'b') base = 2;
    // The mark is dropped only if it is a base letter; in "&17" the 1 is already an octal digit
    // and must stay, giving 15.
    if (base != 8 || mark == 'O' || mark == 'o' || mark == 'Q' || mark == 'q') {
      text.remove_prefix(1);
    }
  }
  std::size_t end = 0;
  while (end < text.size() && baseDigit(text[end], base) >= 0) ++end;
  if (end == 0) return {0.0f};
  // strtoull reads the same digits; more than 16 significant bits is 0.
  const std::string digits(text.substr(0, end));
  // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would turn
  // a good pattern into 0.
  errno = 0;
  const unsigned long long pattern = std::strtoull(digits.c_str(), nullptr, base);
  if (errno == ERANGE || pattern > 0xFFFF) return {0.0f};
  // The 16 bits are read as two's complement: 7FFF is 32767, 8000 is -32768 and FFFF is -1.
  const long value =
      pattern >= 0x8000 ? static_cast<long>(pattern) - 0x10000 : static_cast<long>(pattern);
  return {static_cast<float>(value)};
}

Expected expectedDecimal(std::string_view text) {
  std::size_t at = 0;
  std::string number;  // the number's text for strtof, "D" made "E"
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (isDigit(text[at])) {
      ++digits;
      fractionDigits += point ? 1 : 0;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += text[at];
  }
  if (digits == 0) return {0.0f};
  long long exponent = 0;
  if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
    number += 'e';
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negative = text[at] == '-';
      number += text[at++];
    }
    // An exponent mark without digits makes the whole entry 0. strtof would stop before the mark
    // and read "5E" as 5, so this must be decided here.
    if (at >= text.size() || !isDigit(text[at])) return {0.0f};
    for (; at < text.size() && isDigit(text[at]); ++at) {
      number += text[at];
      // The cap keeps a long run of exponent digits from overflowing, yet stays far above the 324
      // limit tested below.
      exponent = std::min(exponent * 10 + (text[at] - '0'), 1'000'000LL);
    }
    exponent = negative ? -exponent : exponent;
  }
  // Leading and trailing zeros count as digits here, so a 1 after eighteen zeros gives 0.
  if (digits > 18 || std::llabs(exponent) > 324) return {0.0f};
  // The power of ten left once the digits are taken as a whole number: 1.25E3 is 125 times 10^1,
  // so scale is 1. These limits come before the overflow test, so 1E400 gives 0 while 1E39 gives
  // RunError 6.
  const long long scale = exponent - fractionDigits;
  if (scale < -306 || scale > 306) return {0.0f};
  const float value = std::strtof(number.c_str(), nullptr);
  if (std::isinf(value)) return {std::nullopt};
  // Turns a negative zero, from "-0" or a tiny negative number that underflows, into plain zero.
  return {value == 0.0f ? 0.0f : value};
}

Expected expectedNumber(std::string_view entry) {
  const std::size_t first = entry.find_first_not_of(' ');
  const std::string_view text =
      first == std::string_view::npos ? std::string_view() : entry.substr(first);
  // The & must be the first nonblank character; "-&H10" goes to the decimal reader, finds no
  // digits and gives 0.
  if (!text.empty() && text.front() == '&') return expectedAmpersand(text.substr(1));
  return expectedDecimal(text);
}

void checkText(std::string_view entry) {
  const std::string answer = quotaman::textEntryRule(entry);
  FUZZ_CHECK(answer.find(',') == std::string::npos, "a comma survived");
  FUZZ_CHECK(answer.empty() || answer.front() != ' ', "a leading blank survived");
  // The entry is blanks, the answer, then nothing or a comma and the rest.
  const std::size_t blanks = entry.find_first_not_of(' ');
  const std::size_t answerStart = blanks == std::string_view::npos ? entry.size() : blanks;
  FUZZ_CHECK(entry.substr(answerStart, answer.size()) == answer, "the answer is not the entry's");
  const std::size_t after = answerStart + answer.size();
  // With no comma in the answer, this pins its end to the first comma or the end of the entry: "
  // ab,c" must give "ab", with after at 3.
  FUZZ_CHECK(after == entry.size() || entry[after] == ',', "the answer stops before a non-comma");
}

void checkNumber(std::string_view entry) {
  const Expected expected = expectedNumber(entry);
  std::optional<float> actual;
  try {
    actual = quotaman::numberEntryRule(entry);
  } catch (const RunError& error) {
    FUZZ_CHECK(error.number() == 6, "error %d", error.number());
  }
  FUZZ_CHECK(actual.has_value() == expected.value.has_value(), "overflow: got %d, expected %d",
             actual.has_value() ? 0 : 1, expected.value.has_value() ? 0 : 1);
  // Both sides agree on overflow by now, so past this point both values exist and can be
  // dereferenced.
  if (!actual) return;
  FUZZ_CHECK(std::isfinite(*actual), "not finite");
  // Needs signbit because -0.0 == 0.0, so the comparison below would let a negative zero through.
  FUZZ_CHECK(!(*actual == 0.0f && std::signbit(*actual)), "a negative zero");
  FUZZ_CHECK(*actual == *expected.value, "got %.9g, expected %.9g", static_cast<double>(*actual),
             static_cast<double>(*expected.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  checkText(entry);
  checkNumber(entry);
  return 0;
}
