// The clock the tones are timed by: a steady clock counted in cycles of the
// 1193182 Hz timer clock, from an origin of its own. The program's thread
// sleeps on it while it waits for the tone queue, and a sound device's
// thread reads it to know what should be sounding. Tests use a clock that
// only counts and never sleeps.
#pragma once

#include <cstdint>

namespace quotaman {

class ToneClock {
 public:
  virtual ~ToneClock() = default;
  // The time now, in timer cycles. Never runs backwards. Safe from any thread.
  virtual std::int64_t now() = 0;
  // Returns once now() has reached `cycle` (at once when it has).
  virtual void sleepUntil(std::int64_t cycle) = 0;
};

}  // namespace quotaman
