// The milliseconds of the system's steady clock, which the terminal's
// adapters measure their waits and frame intervals with. Adapter:
// clock_gettime(CLOCK_MONOTONIC), through std::chrono::steady_clock.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

namespace quotaman {

inline std::int64_t steadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The same clock as the kernel last ticked it, a few milliseconds coarse but
// read without asking the hardware: for pacing frames, which asks at every
// item put on the screen and needs no finer time than its 40 ms.
inline std::int64_t steadyCoarseNowMs() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) {
    return steadyNowMs();
  }
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace quotaman
