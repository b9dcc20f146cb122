// The random numbers of the tone burst at the start of the scan. The source
// is never seeded: it starts from the same state at every run, so the burst
// sounds the same every time the program runs.
#pragma once

#include <cstdint>

namespace quotaman {

class RandomSource {
 public:
  // SplitMix64 (Steele, Lea and Flood, "Fast splittable pseudorandom number
  // generators", 2014): a 64-bit counter advanced by the golden-ratio
  // constant and passed through a mixing function. Small, fast, and its
  // output for a given state is published, so the burst can be checked.
  static constexpr std::uint64_t startState = 0;

  // The next number, uniformly distributed from 0 (possible) up to but not
  // including 1. It is made from the top 24 bits of the generator's output,
  // the precision of a float, so the largest value is 1 - 2^-24 and no
  // rounding can ever produce 1.
  float next();

  // The raw 64-bit output behind next(), one step of the generator.
  std::uint64_t nextBits();

 private:
  std::uint64_t state_ = startState;
};

}  // namespace quotaman
