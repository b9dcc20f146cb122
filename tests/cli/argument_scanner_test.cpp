// The edits between an unknown option and the real ones, which decide the
// suggestion a refused command line gets.
#include "cli/argument_scanner.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace quotaman::ArgumentScanner {
namespace {

TEST(ArgumentScanner, CountsEachInsertDeleteChangeAndSwapAsOneEdit) {
  struct Case {
    const char* name;
    std::string_view from, to;
    std::size_t edits;
  };
  // An empty side costs one edit for each letter of the other, so "" to "low" is 3. "vresoin"
  // needs two neighbouring pairs put right, re and oi, which makes 2. Case is compared, so "RATIO"
  // has all five letters changed.
  const Case cases[] = {
      {"the same", "ratio", "ratio", 0},
      {"both empty", "", "", 0},
      {"from nothing", "", "low", 3},
      {"to nothing", "low", "", 3},
      {"one dropped", "rato", "ratio", 1},
      {"one added", "ratioo", "ratio", 1},
      {"one changed", "ratia", "ratio", 1},
      {"two neighbours swapped", "raito", "ratio", 1},
      {"the first two swapped", "artio", "ratio", 1},
      {"two swaps", "vresoin", "version", 2},
      {"a swap and a change", "raitu", "ratio", 2},
      {"two dropped", "rat", "ratio", 2},
      {"case counts", "RATIO", "ratio", 5},
      // The restricted form: a swapped pair is not edited again.
      {"a swap then an insert between counts as three", "ca", "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(editDistance(c.from, c.to), c.edits);
    // Turning the pair round makes each insertion a deletion and leaves changes and swaps as they
    // are, so the count must not move.
    EXPECT_EQ(editDistance(c.to, c.from), c.edits) << "the same both ways";
  }
}

TEST(ArgumentScanner, SuggestsTheNearestLongOptionOfTheFirstDefinedOnATie) {
  constexpr std::array<OptionDefinition, 4> definitions = {{
      {"low", 0, true},
      {"new", 0, true},
      {"directory", 'C', true},
      {"now", 0, false},
  }};
  struct Case {
    const char* name;
    std::string_view argument;
    std::string_view suggestion;
  };
  // The smallest distance wins, then the earlier row: "nww" is two edits from low but one from
  // both new and now, so --new is given. "xow" ties low with now in the same way. Only the part
  // before = is compared, and "dir" is three edits from its nearest name, which is too far.
  const Case cases[] = {
      {"one edit", "--lov", "--low"},
      {"the nearer of two", "--nww", "--new"},
      {"a tie goes to the first defined", "--xow", "--low"},
      {"with a value", "--directroy=x", "--directory"},
      {"too far", "--dir", ""},
      {"a known option", "--low=1", ""},
      {"a short option", "-x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::array<std::string_view, 1> arguments = {c.argument};
    EXPECT_EQ(scan(arguments, definitions).suggestion, c.suggestion);
  }
}

}  // namespace
}  // namespace quotaman::ArgumentScanner
