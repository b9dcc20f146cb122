#include "console/number_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quotaman {
namespace {

float fromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

struct NumberFormCase {
  const char* name;
  float value;
  const char* expected;
};

// Expected texts not taken from the program's own tables were worked out
// from the exact binary value with Python's decimal module (16 significant
// digits, ROUND_HALF_EVEN).
TEST(NumberForm, WritesSignDigitsAndTrailingBlank) {
  const std::vector<NumberFormCase> cases = {
      {"ten", 10.0f, " 10 "},
      {"zero", 0.0f, " 0 "},
      {"negative zero", -0.0f, " 0 "},
      {"negative whole", -3.0f, "-3 "},
      {"ten thousand", 10000.0f, " 10000 "},
      {"fraction", 2.5f, " 2.5 "},
      {"no zero before the point", 0.5f, " .5 "},
      {"negative fraction", -0.25f, "-.25 "},
      {"0.1 as stored", 0.1f, " .1000000014901161 "},
      {"123.456 as stored", 123.456f, " 123.4560012817383 "},
      {"0.05 as stored, scientific", 0.05f, " 5.000000074505806E-002 "},
      {"0.0625 shortened scientific", 0.0625f, " 6.25E-002 "},
      {"error number", 19.0f, " 19 "},
      {"one third", 1.0f / 3.0f, " .3333333432674408 "},
      {"largest float below 1", fromBits(0x3f7fffff), " .9999999403953552 "},
      {"largest float below 0.1", fromBits(0x3dcccccc), " 9.999999403953552E-002 "},
      {"half-integer at the end of the fractions", 8388607.5f, " 8388607.5 "},
      {"2^24 all digits", 16777216.0f, " 16777216 "},
      {"1E15 as stored, all digits", 1e15f, " 999999986991104 "},
      {"2^53 all 16 digits", 9007199254740992.0f, " 9007199254740992 "},
      {"largest float below 1E16, all digits", fromBits(0x5a0e1bc9), " 9999999198822400 "},
      {"smallest float above 1E16, scientific", fromBits(0x5a0e1bca), " 1.000000027256422E+016 "},
      {"2^54 rounded to 16 digits", 18014398509481984.0f, " 1.801439850948198E+016 "},
      {"1E20 as stored", 1e20f, " 1.000000020040877E+020 "},
      {"largest float", FLT_MAX, " 3.402823466385289E+038 "},
      {"negative largest float", -FLT_MAX, "-3.402823466385289E+038 "},
      {"smallest normal", FLT_MIN, " 1.175494350822288E-038 "},
      {"largest denormal", fromBits(0x007fffff), " 1.175494210692441E-038 "},
      {"smallest denormal", fromBits(0x00000001), " 1.401298464324817E-045 "},
      // 71362 x 2^-149 = 9.999946101114760E-41: the zero is trimmed before "E".
      {"denormal with trimmed zero", fromBits(71362), " 9.99994610111476E-041 "},
      // 1 + 2^-16 = 1.0000152587890625 and 1 + 3 x 2^-16 = 1.0000457763671875
      // stop on an exact 5: ties go to the even digit.
      {"tie rounds to even (down)", 1.0f + std::ldexp(1.0f, -16), " 1.000015258789062 "},
      {"tie rounds to even (up)", 1.0f + 3 * std::ldexp(1.0f, -16), " 1.000045776367188 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numberForm(c.value), c.expected);
  }
}

TEST(NumberForm, GivesPrintableFormsForNonFiniteValues) {
  EXPECT_EQ(numberForm(std::numeric_limits<float>::quiet_NaN()), " NaN ");
  EXPECT_EQ(numberForm(std::numeric_limits<float>::infinity()), " INF ");
  EXPECT_EQ(numberForm(-std::numeric_limits<float>::infinity()), "-INF ");
}

// The shown digits of a number form, without leading or trailing zeros,
// and the place value of the first of them.
struct ShownDigits {
  std::string digits;
  int exponent = 0;
  bool operator==(const ShownDigits&) const = default;
};

ShownDigits normalised(std::string digits, int exponentOfFirst) {
  while (!digits.empty() && digits.front() == '0') {
    digits.erase(digits.begin());
    --exponentOfFirst;
  }
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
  }
  return {digits, exponentOfFirst};
}

// glibc's printf rounds the exact binary value correctly and ties to even;
// it is a second, independent source of the 16 digits.
ShownDigits printfDigits(float magnitude) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15e", static_cast<double>(magnitude));
  const std::string text(buffer);
  const std::size_t mark = text.find('e');
  return normalised(text.substr(0, 1) + text.substr(2, mark - 2), std::atoi(buffer + mark + 1));
}

// The parts of a number form, or nothing when it is not shaped like one:
// sign position, whole digits, "." and fraction digits (not ending in 0)
// when there is a fraction, "E", sign and three exponent digits when
// scientific, one trailing blank.
struct FormParts {
  char sign = ' ';
  std::string whole;
  std::string fraction;
  bool scientific = false;
  int exponent = 0;
};

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<FormParts> parseForm(std::string_view form) {
  if (form.size() < 3 || (form.front() != ' ' && form.front() != '-') || form.back() != ' ') {
    return std::nullopt;
  }
  FormParts parts;
  parts.sign = form.front();
  std::string_view body = form.substr(1, form.size() - 2);
  if (const std::size_t mark = body.find('E'); mark != std::string_view::npos) {
    const std::string_view exponent = body.substr(mark + 1);
    if (exponent.size() != 4 || (exponent[0] != '+' && exponent[0] != '-') ||
        !allDigits(exponent.substr(1))) {
      return std::nullopt;
    }
    parts.scientific = true;
    parts.exponent = std::stoi(std::string(exponent));
    body = body.substr(0, mark);
  }
  const std::size_t point = body.find('.');
  parts.whole = std::string(body.substr(0, point));
  if (point != std::string_view::npos) {
    parts.fraction = std::string(body.substr(point + 1));
    if (parts.fraction.empty() || parts.fraction.back() == '0') {
      return std::nullopt;
    }
  }
  if (!allDigits(parts.whole) || !allDigits(parts.fraction) ||
      parts.whole.size() + parts.fraction.size() == 0) {
    return std::nullopt;
  }
  return parts;
}

// Floats in a sweep across the whole range: the form has the required
// shape, shows the digits printf gives, and reads back as the same value.
TEST(NumberForm, SweepMatchesCorrectlyRoundedDigits) {
  std::vector<float> values;
  // Far below 2^23, so every binary exponent gets about 100 values; odd, so
  // the low mantissa bits vary too.
  constexpr std::uint32_t stride = 86017;
  for (std::uint64_t bits = 1; bits < (std::uint64_t{1} << 32); bits += stride) {
    values.push_back(fromBits(static_cast<std::uint32_t>(bits)));
  }
  // The neighbourhoods where the notation changes or the range ends.
  for (float edge : {0.1f, 1.0f, 1e16f, FLT_MAX, FLT_MIN}) {
    float below = edge;
    float above = edge;
    for (int step = 0; step < 200; ++step) {
      values.push_back(below);
      values.push_back(above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }

  int failures = 0;
  for (float value : values) {
    if (!std::isfinite(value) || value == 0.0f) {
      continue;
    }
    const std::string form = numberForm(value);
    const std::optional<FormParts> parts = parseForm(form);
    const float magnitude = std::fabs(value);
    bool good = parts.has_value();
    if (good) {
      const int exponent =
          parts->scientific ? parts->exponent : static_cast<int>(parts->whole.size()) - 1;
      good = parts->sign == (value < 0 ? '-' : ' ') &&
             parts->scientific == (magnitude < 0.1f || magnitude >= 1e16f) &&
             (parts->scientific ? parts->whole.size() == 1 && parts->whole != "0"
                                : parts->whole.empty() || parts->whole.front() != '0') &&
             normalised(parts->whole + parts->fraction, exponent) == printfDigits(magnitude) &&
             // 16 digits are more than the 9 a float needs, so the text reads back.
             std::strtof(form.c_str(), nullptr) == value;
    }
    if (!good) {
      ADD_FAILURE() << "number form [" << form << "] wrong for bits 0x" << std::hex
                    << std::bit_cast<std::uint32_t>(value);
      if (++failures == 10) {
        break;
      }
    }
  }
}

// Whole numbers below 10^16 take a shorter way than the 16-digit rounding;
// it must give the very same texts. The values: every whole number up to
// 1000, every whole float of each binary exponent up to 10^16 at a stride
// that reaches the low mantissa bits, the edges where floats stop having
// fractions (2^23, 2^24) and where the limit lies (10^16), each with its
// neighbours, which are fractions or too large and so take the general way.
// bench/number_form_sweep.cpp compares all 2^32 floats.
TEST(NumberForm, WholeNumbersGiveTheTextsOfTheGeneralRule) {
  std::vector<float> values;
  for (int n = 0; n <= 1000; ++n) {
    values.push_back(static_cast<float>(n));
  }
  for (std::uint32_t bits = std::bit_cast<std::uint32_t>(1000.0f);
       bits <= std::bit_cast<std::uint32_t>(1e16f); bits += 99991) {
    values.push_back(std::trunc(fromBits(bits)));
  }
  for (float edge :
       {8388608.0f, 16777216.0f, 1e16f, 1.0f, 100.0f, 9999.0f, 10000.0f, 99999.0f, 100000.0f}) {
    float below = edge;
    float above = edge;
    for (int step = 0; step < 100; ++step) {
      values.push_back(below);
      values.push_back(above);
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
  }
  int failures = 0;
  for (float magnitude : values) {
    for (float value : {magnitude, -magnitude}) {
      bool good = numberForm(value) == generalNumberForm(value);
      for (int width : {-1, 0, 1, 2, 4, 5, 15, 16, 17}) {
        good = good && formattedField(width, value) == generalFormattedField(width, value);
      }
      if (!good) {
        ADD_FAILURE() << "whole number " << numberForm(value) << "/" << generalNumberForm(value)
                      << " bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value);
        if (++failures == 10) {
          return;
        }
      }
    }
  }
}

struct FieldCase {
  const char* name;
  float value;
  const char* fourWide;
  const char* twoWide;
};

TEST(FormattedField, RightAlignsOrFallsBackToOverflowForm) {
  const std::vector<FieldCase> cases = {
      {"42", 42.0f, "  42", "42"},
      {"0", 0.0f, "   0", " 0"},
      {"150", 150.0f, " 150", "%150 "},
      {"9999", 9999.0f, "9999", "%9999 "},
      {"10000", 10000.0f, "%10000 ", "%10000 "},
      {"32767", 32767.0f, "%32767 ", "%32767 "},
      {"-5", -5.0f, "  -5", "-5"},
      {"-15", -15.0f, " -15", "%-15 "},
      {"-999", -999.0f, "-999", "%-999 "},
      {"-1000", -1000.0f, "%-1000 ", "%-1000 "},
      {"negative zero", -0.0f, "   0", " 0"},
      {"huge value keeps its scientific form", 1e20f, "%1.000000020040877E+020 ",
       "%1.000000020040877E+020 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formattedField(4, c.value), c.fourWide);
    EXPECT_EQ(formattedField(2, c.value), c.twoWide);
  }
}

// Rounding to a whole number: halves away from zero (not to even), a carry
// can lengthen the number past the field, and the overflow form then shows
// the value as it was, unrounded.
TEST(FormattedField, RoundsHalvesAwayFromZero) {
  const std::vector<FieldCase> cases = {
      {"2.5 up", 2.5f, "   3", " 3"},
      {"-2.5 down", -2.5f, "  -3", "-3"},
      {"0.5 up to 1", 0.5f, "   1", " 1"},
      {"largest float below 0.5", fromBits(0x3effffff), "   0", " 0"},
      {"below 0.1 rounds to 0", 0.05f, "   0", " 0"},
      {"2.4999998 down", fromBits(0x401fffff), "   2", " 2"},
      {"9.5 carries into a second digit", 9.5f, "  10", "10"},
      {"99.5 carries past two positions", 99.5f, " 100", "%99.5 "},
      {"9999.5 carries past four positions", 9999.5f, "%9999.5 ", "%9999.5 "},
      {"-99.5 overflow keeps the minus", -99.5f, "-100", "%-99.5 "},
      // A negative value keeps its minus even when it rounds to 0.
      {"-0.25 to minus zero", -0.25f, "  -0", "-0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formattedField(4, c.value), c.fourWide);
    EXPECT_EQ(formattedField(2, c.value), c.twoWide);
  }
}

TEST(FormattedField, NonFiniteValuesTakeTheOverflowForm) {
  EXPECT_EQ(formattedField(4, std::numeric_limits<float>::quiet_NaN()), "%NaN ");
  EXPECT_EQ(formattedField(8, -std::numeric_limits<float>::infinity()), "%-INF ");
}

// The processor's own rounding (std::nearbyint, in the default mode) is the
// reference: halves go to the even neighbour, a hair above or below a half
// goes the nearer way, and the largest values keep every bit.
TEST(NearestWhole, RoundsAsTheProcessorDoes) {
  std::vector<double> values = {0.0,
                                0.25,
                                0.5,
                                1.0,
                                1.5,
                                2.5,
                                3.5,
                                37.0 + 2000.0 * 0.999999940395,
                                1999.5,
                                2036.5,
                                0x1p52 - 0.5,
                                0x1p52 + 1,
                                0x1p53,
                                0x1p61,
                                0x1p62 - 1024,
                                std::nextafter(0.5, 0.0),
                                std::nextafter(0.5, 1.0)};
  for (double whole = 0; whole < 4100; whole += 1) {
    for (const double offset : {0.5, 0.25, 0.75}) {
      values.push_back(whole + offset);
      values.push_back(std::nextafter(whole + offset, 0.0));
      values.push_back(std::nextafter(whole + offset, 1e300));
    }
  }
  // Tone lengths in clock ticks as a program gives them (in steps of 1/64,
  // and in thirds), in the console's units of 1/32 tick.
  for (int step = 0; step < 1 << 16; ++step) {
    values.push_back(static_cast<double>(static_cast<float>(step) / 64.0f) * 32);
    values.push_back(static_cast<double>(static_cast<float>(step) / 3.0f) * 32);
  }
  for (const double x : values) {
    ASSERT_EQ(nearestWhole(x), static_cast<std::int64_t>(std::nearbyint(x))) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace quotaman
