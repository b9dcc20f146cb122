#include "records/random_source.h"

namespace quotaman {

std::uint64_t RandomSource::nextBits() {
  state_ += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

float RandomSource::next() {
  // 24 bits times 2^-24 is exact in a float: every value k / 2^24 with
  // k < 2^24 is representable, so the result is below 1 by construction.
  constexpr float twoToMinus24 = 1.0f / 16777216.0f;
  return static_cast<float>(nextBits() >> 40) * twoToMinus24;
}

}  // namespace quotaman
