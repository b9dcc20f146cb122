// The milliseconds of the system's steady clock, which the terminal's
// adapters measure their waits and frame intervals with. Adapter:
// clock_gettime(CLOCK_MONOTONIC), through std::chrono::steady_clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace quotaman {

inline std::int64_t steadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace quotaman
