/*
 * Checks the rules that turn a typed line into a text or a single-precision number, with tables
 * that pair an entry with its expected result. textEntryRule and numberEntryRule read as much of
 * the start of the line as they can use, and numberEntryReadsWhole tells whether anything was left
 * over or was no number. Most unusable number entries quietly read as 0; a value too large for
 * single precision raises error 6 instead, and the tables fix where the one gives way to the
 * other.
 */
#include "console/entry_rules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/run_error.h"

namespace quotaman {
namespace {

// One entry as typed and the text it must give; the name appears in the message when a case fails.
struct TextCase {
  const char* name;
  const char* entry;
  const char* expected;
};

// The blanks go first and the comma cuts afterwards, so "  ,Y" gives an empty text. Blanks behind
// the text are kept, and a caller comparing answers has to allow for "Y " as well as "Y".
TEST(TextEntryRule, DropsLeadingBlanksAndCutsAtTheFirstComma) {
  const std::vector<TextCase> cases = {
      {"letter", "Y", "Y"},
      {"trailing blank stays", " Y ", "Y "},
      {"case kept", "yEs", "yEs"},
      {"comma cuts", "Y,N", "Y"},
      {"only the first comma counts", "a,b,c", "a"},
      {"comma first", "  ,Y", ""},
      {"empty", "", ""},
      {"blanks only", "    ", ""},
      {"inner blanks stay", "  a b  ", "a b  "},
      // A double quote is an ordinary character: the comma still cuts.
      {"quote is ordinary", "\"A,B\"", "\"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textEntryRule(c.entry), c.expected);
  }
}

// The expected value is a float, so a decimal such as 1.2f is the nearest single-precision value
// and the entry has to give precisely that one.
struct NumberCase {
  const char* name;
  const char* entry;
  float expected;
};

// Compares bit patterns, so that a wrong neighbouring float or a "-0" shows.
void expectNumbers(const std::vector<NumberCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.entry);
    const float got = numberEntryRule(c.entry);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(c.expected))
        << "got " << got << ", expected " << c.expected;
  }
}

// Reading stops at the first character that cannot continue the number, and what was read so far
// counts: "10:1" gives 10 and "1E2.5" gives 100. E and D, in either case, both introduce an
// exponent.
TEST(NumberEntryRule, ReadsTheNumberAtTheStart) {
  expectNumbers({
      {"plain", "10", 10},
      {"leading blanks", "   10", 10},
      {"colon ends it", "10:1", 10},
      {"comma ends it", "1,5", 1},
      {"blank ends it", "1 0", 1},
      {"letters end it", "12abc", 12},
      {"fraction", "2.5", 2.5f},
      {"point first", ".5", 0.5f},
      {"plus and point", "+.5", 0.5f},
      {"minus", "-3", -3},
      {"second point ends it", "1.2.3", 1.2f},
      {"point before exponent", "1.E2", 100},
      {"exponent", "1E2", 100},
      {"lower-case exponent with sign", "1e+2", 100},
      {"D exponent", "1D2", 100},
      {"lower-case D exponent", "1d2", 100},
      {"negative exponent", "25E-1", 2.5f},
      {"point inside exponent ends it", "1E2.5", 100},
      {"long exponent digits", "1E0000000000000002", 100},
      {"18 digits with leading zeros", "000000000000000001", 1},
      {"18 digits after the point", ".000000000000000001", 1e-18f},
  });
}

// An exponent mark without digits spoils the whole entry: "1E" reads as 0, whereas "12abc" keeps
// its 12. Blanks are skipped before the sign but not after it. "-0" must give the zero without a
// sign, which only the comparison of bits can tell apart.
TEST(NumberEntryRule, ReadsZeroWhenThereIsNoNumber) {
  expectNumbers({
      {"letters", "abc", 0},
      {"empty", "", 0},
      {"blanks only", "   ", 0},
      {"point only", ".", 0},
      {"minus only", "-", 0},
      {"plus only", "+", 0},
      {"blank after the sign", "- 3", 0},
      {"two signs", "--1", 0},
      {"no digit before the exponent", ".E2", 0},
      {"exponent mark at the end", "1E", 0},
      {"exponent sign without digit", "1E+", 0},
      {"exponent mark then letter", "1Ex", 0},
      {"sign before ampersand", "-&H10", 0},
      {"quoted number", "\"5\"", 0},
      {"negative zero reads as plain zero", "-0", 0},
  });
}

// Limits on the written form: beyond them the entry reads as 0 however its
// value would compare with single precision.
TEST(NumberEntryRule, ReadsZeroBeyondTheLimitsOfTheWrittenForm) {
  // At most 18 digits are taken, leading zeros included. The scale is the exponent less the number
  // of digits after the point, and has to lie within -306 to 306: "1.5E-306" has scale -307. A
  // huge entry such as "1E307" therefore reads as 0 and raises no error, while "1E306" does raise
  // one.
  expectNumbers({
      {"18 digits are read", "123456789012345678", static_cast<float>(123456789012345678ULL)},
      {"19 digits", "1234567890123456789", 0},
      {"19 digits with leading zeros", "0000000000000000001", 0},
      {"19 digits around the point", "1.234567890123456789", 0},
      {"exponent 400", "1E400", 0},
      {"exponent above 324", "1E325", 0},
      {"exponent below -324", "1E-325", 0},
      {"huge exponent", "1E99999999999", 0},
      {"scale 307", "1E307", 0},
      {"exponent 324, scale 324", "1E324", 0},
      {"scale -307", "1.5E-306", 0},
  });
}

TEST(NumberEntryRule, ReadsAmpersandFormsAsSigned16Bit) {
  // The digits fill a 16-bit pattern whose top bit is the sign, so &H8000 is 32768 - 65536 =
  // -32768. Only significant bits count towards the 16, and a pattern that needs 17 reads as 0
  // instead of being cut. A foreign digit just ends the number: "&B102" is binary 10, which is 2.
  expectNumbers({
      {"hex", "&H1F", 31},
      {"hex lower case", "&h1f", 31},
      {"octal directly", "&17", 15},
      {"octal O", "&O17", 15},
      {"octal o", "&o17", 15},
      {"octal Q", "&Q17", 15},
      {"octal q", "&q17", 15},
      {"binary", "&B101", 5},
      {"binary lower case", "&b101", 5},
      {"leading blanks", "  &H10", 16},
      {"all ones hex", "&HFFFF", -1},
      {"sign bit only", "&H8000", -32768},
      {"largest positive", "&H7FFF", 32767},
      {"leading zeros need no bits", "&H0000FFFF", -1},
      {"all ones octal", "&177777", -1},
      {"all ones binary", "&B1111111111111111", -1},
      {"17 bits hex", "&H10000", 0},
      {"17 bits octal", "&200000", 0},
      {"17 bits binary", "&B10000000000000000", 0},
      {"many digits", "&HFFFFFFFFFFFFFFFFFFFF", 0},
      {"H without digits", "&H", 0},
      {"O without digits", "&O", 0},
      {"Q without digits", "&Q", 0},
      {"B without digits", "&B", 0},
      {"ampersand alone", "&", 0},
      {"8 is no octal digit", "&8", 0},
      {"digits end at a non-digit of the base", "&B102", 2},
      {"G is no hex digit", "&H1G", 1},
      {"blank after H", "&H 10", 0},
      {"unknown letter", "&Z", 0},
  });
}

// Decimal to single precision in one rounding. Between 1 and the next float
// up lies the midpoint 1 + 2^-24 = 1.000000059604644775390625; an entry just
// above it must give the float above, though the nearest double to it is the
// midpoint itself, which would then round to even (to 1).
TEST(NumberEntryRule, RoundsOnceToTheNearestSinglePrecisionValue) {
  const float aboveOne = std::nextafter(1.0f, 2.0f);
  const float smallestDenormal = std::bit_cast<float>(std::uint32_t{1});
  // Several rows come in pairs on either side of a rounding boundary. The two near 1 use the full
  // 18 digits and differ only in the last one. The smallest denormal is about 1.4E-45 and half of
  // it about 7.006E-46, so 8E-46 rounds up to it and 7E-46 falls to 0. Negative values that vanish
  // give the zero without a sign.
  expectNumbers({
      {"just above the midpoint", "1.00000005960464478", aboveOne},
      {"just below the midpoint", "1.00000005960464477", 1},
      {"largest float", "3.40282346638528860E38", FLT_MAX},
      {"above the largest float, rounds to it", "3.4028235E38", FLT_MAX},
      // 2^128 - 2^103 = 3.40282356779733661637...E38 is the midpoint to infinity.
      {"just below the overflow midpoint", "340282356779733661E21", FLT_MAX},
      {"negative largest float", "-3.4028234E38", -FLT_MAX},
      {"smallest normal", "1.17549435E-38", FLT_MIN},
      // 1E-40 / 2^-149 = 71362.38: the nearest denormal is 71362 x 2^-149.
      {"denormal", "1E-40", std::ldexp(71362.0f, -149)},
      {"smallest denormal", "1.4E-45", smallestDenormal},
      {"just above half the smallest denormal", "8E-46", smallestDenormal},
      {"below half the smallest denormal", "7E-46", 0},
      {"far below", "1E-50", 0},
      {"negative far below", "-1E-50", 0},
      {"scale -306 underflows to zero", "1E-306", 0},
  });
}

TEST(NumberEntryRule, RaisesError6BeyondSinglePrecision) {
  struct OverflowCase {
    const char* name;
    const char* entry;
  };
  // The midpoint to infinity begins 340282356779733661.6 when scaled by 21, so an entry ending in
  // 662 overflows where the 661 in the rounding test still gives the largest float. "1.5E307" has
  // scale 306 and so passes the limits on the written form before it overflows.
  const std::vector<OverflowCase> cases = {
      {"1E39", "1E39"},       {"negative", "-1E39"},
      {"3.5E38", "3.5E38"},   {"just above the overflow midpoint", "340282356779733662E21"},
      {"scale 306", "1E306"}, {"exponent 307, scale 306", "1.5E307"},
      {"D exponent", "1D39"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      numberEntryRule(c.entry);
      ADD_FAILURE() << "no RunError for " << c.entry;
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), 6);
    }
  }
}

// An answer given beforehand is taken only when it is a number and nothing
// else, so that none of it is silently ignored.
TEST(NumberEntryRule, TellsWhetherTheEntryIsANumberAndNothingElse) {
  struct WholeCase {
    const char* name;
    const char* entry;
    bool whole;
  };
  // A result of 0 does not settle the answer: "1E-50" is a proper number that rounds to 0 and
  // counts as whole, while "1E400" reads as 0 for breaking a limit and does not. Leading blanks
  // are allowed but a trailing one is not.
  const std::vector<WholeCase> cases = {
      {"digits", "10", true},
      {"leading blanks, which the rule drops", "  10", true},
      {"sign and point", "-2.5", true},
      {"point first", ".5", true},
      {"point last", "5.", true},
      {"zero", "0", true},
      {"exponent", "1E2", true},
      {"D exponent with sign", "1d-2", true},
      {"so small it reads as 0", "1E-50", true},
      {"hexadecimal", "&H1F", true},
      {"octal without a letter", "&17", true},
      {"binary", "&B101", true},
      {"the largest pattern", "&HFFFF", true},
      {"a letter after the digits", "1O", false},
      {"the ratio written as the prompt says", "10:1", false},
      {"a trailing blank", "10 ", false},
      {"a blank inside", "1 0", false},
      {"a comma", "1,5", false},
      {"a second point", "1.2.3", false},
      {"letters", "abc", false},
      {"empty", "", false},
      {"blanks only", "   ", false},
      {"a sign alone", "-", false},
      {"an exponent mark without digits", "1E", false},
      {"19 digits read as 0", "1000000000000000000", false},
      {"an exponent beyond 324 reads as 0", "1E400", false},
      {"an ampersand alone", "&", false},
      {"hexadecimal without digits", "&H", false},
      {"a digit outside octal", "&18", false},
      {"more than 16 bits", "&H10000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numberEntryReadsWhole(c.entry), c.whole) << c.entry;
  }
  try {
    // A number too large is not answered with false: it raises the same error 6 as reading it
    // does, so a caller has to handle the exception as well as the result.
    numberEntryReadsWhole("1E39");
    ADD_FAILURE() << "no RunError for 1E39";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), 6);
  }
}

}  // namespace
}  // namespace quotaman
