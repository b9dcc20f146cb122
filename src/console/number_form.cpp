#include "console/number_form.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace quotaman {

namespace {

// The number form shows 16 significant digits; a single-precision value
// needs only 9 to be told apart, so the digits shown are those of the exact
// stored value, including the "noise" of 0.1 being 0.100000001490116...
constexpr int shownDigits = 16;

// The magnitude as decimal digits: digits[0] is the leading (non-zero)
// digit, and its place value is 10^exponent. Trailing zeros are removed.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// Rounds the exact value of a finite, non-zero magnitude to 16 significant
// digits, to the nearest, ties to even. A float converts to double exactly,
// and std::to_chars with a precision rounds the exact binary value once, so
// there is no double rounding. A carry (9.99...9|9 to 10) already shows in
// the exponent that to_chars gives back.
DecimalDigits roundToShownDigits(float magnitude) {
  // d.ddddddddddddddde+XXX: at most 1 + 1 + 15 + 2 + 4 characters.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(magnitude),
                                    std::chars_format::scientific, shownDigits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t mark = text.find('e');

  DecimalDigits decimal;
  for (char c : text.substr(0, mark)) {
    if (c != '.') {
      decimal.digits.push_back(c);
    }
  }
  while (decimal.digits.size() > 1 && decimal.digits.back() == '0') {
    decimal.digits.pop_back();
  }
  // from_chars takes a "-" but no "+" in front of the exponent.
  const char* exponentStart = text.data() + mark + 1;
  if (*exponentStart == '+') {
    ++exponentStart;
  }
  std::from_chars(exponentStart, text.data() + text.size(), decimal.exponent);
  return decimal;
}

// Positional notation is used from 0.1 up to (not including) 10^16; below
// 0.1 there would be leading zeros after the point, and from 10^16 on whole
// values would show more digits than are significant.
bool isPositional(const DecimalDigits& decimal) {
  return decimal.exponent >= -1 && decimal.exponent < shownDigits;
}

// "123.4560012817383", ".5", "10000": no "0" before the point, no point
// without a digit after it. Whole values below 10^16 have at most 16 digits,
// so rounding to 16 digits keeps every one of them.
std::string positionalText(const DecimalDigits& decimal) {
  const auto wholeDigits = static_cast<std::size_t>(decimal.exponent + 1);
  std::string whole = decimal.digits.substr(0, wholeDigits);
  whole.append(wholeDigits - whole.size(), '0');
  const std::string fraction =
      decimal.digits.size() > wholeDigits ? decimal.digits.substr(wholeDigits) : std::string();
  return fraction.empty() ? whole : whole + "." + fraction;
}

// "5.000000074505806E-002", "6.25E-002": the exponent always in three
// digits with its sign, after the shortened digits.
std::string scientificText(const DecimalDigits& decimal) {
  std::string text(1, decimal.digits[0]);
  if (decimal.digits.size() > 1) {
    text += ".";
    text += decimal.digits.substr(1);
  }
  text += decimal.exponent < 0 ? "E-" : "E+";
  const std::string exponentDigits = std::to_string(std::abs(decimal.exponent));
  text.append(exponentDigits.size() < 3 ? 3 - exponentDigits.size() : 0, '0');
  text += exponentDigits;
  return text;
}

// The whole number nearest to the value as the number form shows it, halves
// away from zero: only the first digit dropped decides (4.4999... shown as
// 4.5 would become 5). Gives the digits of the magnitude.
std::string roundedWholeDigits(const DecimalDigits& decimal) {
  if (decimal.exponent < -1) {
    return "0";  // below 0.1: the tenths digit is 0
  }
  const auto wholeDigits = static_cast<std::size_t>(decimal.exponent + 1);
  std::string whole = decimal.digits.substr(0, wholeDigits);
  whole.append(wholeDigits - whole.size(), '0');
  const bool roundUp = decimal.digits.size() > wholeDigits && decimal.digits[wholeDigits] >= '5';
  if (roundUp) {
    std::size_t position = whole.size();
    while (position > 0 && whole[position - 1] == '9') {
      whole[--position] = '0';
    }
    if (position == 0) {
      whole.insert(whole.begin(), '1');
    } else {
      ++whole[position - 1];
    }
  }
  return whole.empty() ? "0" : whole;
}

// Whole values below 10^16 show every digit and nothing else, in the number
// form and in the field alike, so they need no rounding: their digits are
// those of the integer itself, which a 64-bit integer holds exactly. 10^16
// is no float; 1e16f is the next one above it, so the largest whole value
// below the limit is 9999999198822400, of 16 digits. Gives the number of
// digits written, or 0 when the magnitude is no such number (a fraction, too
// large, not finite). Zero gives "0".
constexpr float wholeDigitsLimit = 1e16f;

std::size_t wholeNumberDigits(float magnitude, char (&digits)[20]) {
  if (!(magnitude < wholeDigitsLimit)) {
    return 0;
  }
  // Below the limit the conversion cuts off just the fraction, so the
  // number is whole when nothing was cut.
  const auto whole = static_cast<std::uint64_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) {
    return 0;
  }
  const auto result = std::to_chars(digits, digits + sizeof digits, whole);
  return static_cast<std::size_t>(result.ptr - digits);
}

}  // namespace

std::string generalNumberForm(float value) {
  const std::string sign = std::signbit(value) ? "-" : " ";
  // Entries never give these; a form that cannot be taken for a number is
  // better than a crash should one arrive from arithmetic.
  if (std::isnan(value)) {
    return " NaN ";
  }
  if (std::isinf(value)) {
    return sign + "INF ";
  }
  if (value == 0.0f) {
    return " 0 ";
  }
  const DecimalDigits decimal = roundToShownDigits(std::fabs(value));
  const std::string digits =
      isPositional(decimal) ? positionalText(decimal) : scientificText(decimal);
  return sign + digits + " ";
}

std::string numberForm(float value) {
  char digits[20];
  const std::size_t length = wholeNumberDigits(std::fabs(value), digits);
  if (length == 0) {
    return generalNumberForm(value);
  }
  // -0 is not below 0: it shows as " 0 ", as on the general path.
  std::string form;
  form.reserve(length + 2);
  form += value < 0.0f ? '-' : ' ';
  form.append(digits, length);
  form += ' ';
  return form;
}

std::string generalFormattedField(int width, float value) {
  // NaN and INF have no whole number to show; they take the overflow form.
  if (std::isfinite(value)) {
    std::string text = "0";
    if (value != 0.0f) {
      text = roundedWholeDigits(roundToShownDigits(std::fabs(value)));
      if (value < 0.0f) {
        text.insert(text.begin(), '-');
      }
    }
    if (width >= 0 && text.size() <= static_cast<std::size_t>(width)) {
      return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    }
  }
  // The overflow form tells the reader the field was too narrow and shows the
  // value itself, unrounded: "%150 ", "%-1000 ".
  std::string form = generalNumberForm(value);
  if (form.front() == ' ') {
    form.erase(form.begin());
  }
  return "%" + form;
}

std::string formattedField(int width, float value) {
  char digits[20];
  const std::size_t length = wholeNumberDigits(std::fabs(value), digits);
  if (length == 0 || width < 0) {
    return generalFormattedField(width, value);  // a fraction to round, or beyond 10^16
  }
  const bool minus = value < 0.0f;  // -0 is "0"
  const std::size_t shown = length + (minus ? 1 : 0);
  const auto fieldWidth = static_cast<std::size_t>(width);
  if (shown <= fieldWidth) {
    // Right-aligned, made in one piece: the report's record numbers and a
    // record's counts, once a line each.
    std::string field(fieldWidth, ' ');
    std::copy_n(digits, length, field.end() - static_cast<std::ptrdiff_t>(length));
    if (minus) {
      field[fieldWidth - shown] = '-';
    }
    return field;
  }
  std::string field = "%";  // the overflow form: "%150 ", "%-1000 "
  if (minus) {
    field += '-';
  }
  field.append(digits, length);
  field += ' ';
  return field;
}

std::int64_t nearestWhole(double x) {
  assert(x >= 0 && x < 0x1p62);
  const auto whole = static_cast<std::int64_t>(x);  // toward zero: the floor
  // Exact: x and its whole part are within a factor of two of each other,
  // or the whole part is 0.
  const double fraction = x - static_cast<double>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) {
    return whole + 1;
  }
  return whole;
}

}  // namespace quotaman
