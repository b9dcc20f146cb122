#include "console/entry_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/run_error.h"

namespace quotaman {

namespace {

// A decimal number may carry at most 18 digits before its exponent; more
// are not a number at all and read as 0, like the other malformed entries.
constexpr int longestMantissaDigits = 18;
// Exponents and scales beyond these read as 0 too. They are far outside
// single precision, so only the zero is visible, never a wrong magnitude.
constexpr int largestExponent = 324;
constexpr int largestScale = 306;
// Exponent digits are counted up to here only, so that a long run of them
// cannot overflow; anything this large is already beyond largestExponent.
constexpr int exponentCountCap = 100000;

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view withoutLeadingBlanks(std::string_view entry) {
  const std::size_t first = entry.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : entry.substr(first);
}

// The value of a digit in the given base, or -1 when it is not one of its
// digits.
int digitValue(char c, int base) {
  int value = -1;
  if (isDecimalDigit(c)) {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

// The number an entry gives, and whether the entry is that number and
// nothing else: no text after it that the rule ignores, and none of the
// malformed forms that read as 0.
struct NumberReading {
  float value = 0;
  bool whole = false;
};

// "&H1F", "&O17", "&Q17", "&17", "&B101": a 16-bit pattern read as a signed
// number, so &HFFFF is -1 and &H8000 is -32768. `text` starts after "&".
NumberReading ampersandNumber(std::string_view text) {
  int base = 8;
  if (!text.empty()) {
    switch (text.front()) {
      case 'H':
      case 'h':
        base = 16;
        text.remove_prefix(1);
        break;
      case 'O':
      case 'o':
      case 'Q':
      case 'q':
        text.remove_prefix(1);
        break;
      case 'B':
      case 'b':
        base = 2;
        text.remove_prefix(1);
        break;
      default:
        break;  // "&17": octal digits directly after the "&"
    }
  }
  constexpr std::uint32_t largestPattern = 0xFFFF;
  std::uint32_t pattern = 0;
  std::size_t digits = 0;
  for (char c : text) {
    const int digit = digitValue(c, base);
    if (digit < 0) {
      break;
    }
    ++digits;
    pattern = pattern * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (pattern > largestPattern) {
      return {};  // needs more than 16 bits
    }
  }
  if (digits == 0) {
    return {};
  }
  return {static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern))),
          digits == text.size()};
}

// An optional sign, digits with at most one point, and an optional exponent
// ("E" or "D", either case, optional sign, at least one digit). Reading
// stops at the first character that does not fit, a blank included.
NumberReading decimalNumber(std::string_view text) {
  std::size_t at = 0;
  const auto peek = [&text, &at]() { return at < text.size() ? text[at] : '\0'; };

  bool negative = false;
  if (peek() == '+' || peek() == '-') {
    negative = peek() == '-';
    ++at;
  }

  std::string mantissa;  // every digit before the exponent, leading zeros too
  int fractionDigits = 0;
  bool seenPoint = false;
  for (;; ++at) {
    const char c = peek();
    if (isDecimalDigit(c)) {
      mantissa.push_back(c);
      if (seenPoint) {
        ++fractionDigits;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (mantissa.empty()) {
    return {};  // ".", "-", "abc", "": no number at the start
  }

  int exponent = 0;
  const char mark = peek();
  if (mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
    ++at;
    bool negativeExponent = false;
    if (peek() == '+' || peek() == '-') {
      negativeExponent = peek() == '-';
      ++at;
    }
    if (!isDecimalDigit(peek())) {
      return {};  // "1E", "1E+", "1Ex": an exponent mark without its digits
    }
    for (; isDecimalDigit(peek()); ++at) {
      exponent = std::min(exponent * 10 + (peek() - '0'), exponentCountCap);
    }
    if (negativeExponent) {
      exponent = -exponent;
    }
  }

  if (static_cast<int>(mantissa.size()) > longestMantissaDigits) {
    return {};
  }
  if (std::abs(exponent) > largestExponent) {
    return {};
  }
  const int scale = exponent - fractionDigits;
  if (scale < -largestScale || scale > largestScale) {
    return {};
  }
  const bool whole = at == text.size();

  // The value is mantissa x 10^scale exactly; strtof rounds that decimal
  // straight to single precision (to the nearest, ties to even), which going
  // through double could not promise. The text has no decimal point, so the
  // locale does not matter. Total underflow gives 0, partial a denormal.
  const std::string exact = mantissa + "e" + std::to_string(scale);
  const float magnitude = std::strtof(exact.c_str(), nullptr);
  if (std::isinf(magnitude)) {
    throw RunError(ErrorNumber::Overflow, "number entry beyond single precision");
  }
  if (magnitude == 0.0f) {
    return {0, whole};  // no "-0" from an entry such as "-0"
  }
  return {negative ? -magnitude : magnitude, whole};
}

NumberReading readNumber(std::string_view entry) {
  const std::string_view text = withoutLeadingBlanks(entry);
  if (!text.empty() && text.front() == '&') {
    return ampersandNumber(text.substr(1));
  }
  return decimalNumber(text);
}

}  // namespace

std::string textEntryRule(std::string_view entry) {
  // A double quote is an ordinary character here: none of the program's
  // questions asks for a quoted answer, so "A,B" (quotes typed) is cut at
  // its comma like any other entry.
  const std::string_view answer = withoutLeadingBlanks(entry);
  return std::string(answer.substr(0, answer.find(',')));
}

float numberEntryRule(std::string_view entry) {
  return readNumber(entry).value;
}

bool numberEntryReadsWhole(std::string_view entry) {
  return readNumber(entry).whole;
}

}  // namespace quotaman
