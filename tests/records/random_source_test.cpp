#include "records/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace quotaman {
namespace {

TEST(RandomSourceTest, StartsFromThePublishedSplitMix64State) {
  // The first outputs of SplitMix64 from state 0, as listed with the
  // generator's reference implementation.
  const std::array<std::uint64_t, 3> published = {0xE220A8397B1DCDAFu, 0x6E789E6AA1B965F4u,
                                                  0x06C45D188009454Fu};
  RandomSource source;
  for (std::uint64_t expected : published) {
    EXPECT_EQ(source.nextBits(), expected);
  }
}

TEST(RandomSourceTest, NumbersAreTheTop24BitsBelowOne) {
  RandomSource bits;
  RandomSource numbers;
  int buckets[10] = {};
  constexpr int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    const std::uint64_t raw = bits.nextBits();
    const float r = numbers.next();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(static_cast<std::uint64_t>(std::ldexp(r, 24)), raw >> 40) << "draw " << i;
    ++buckets[static_cast<int>(r * 10)];
  }
  // Uniform: each tenth holds about 10000 draws; 600 is more than six
  // standard deviations (sqrt(100000 * 0.1 * 0.9) = 95).
  for (int b = 0; b < 10; ++b) {
    EXPECT_NEAR(buckets[b], draws / 10, 600) << "tenth " << b;
  }
}

}  // namespace
}  // namespace quotaman
