// The tone clock of the running program: the system's monotonic clock,
// which no change of the date or time zone moves. Adapter of ToneClock:
// clock_gettime and clock_nanosleep on CLOCK_MONOTONIC.
#pragma once

#include <cstdint>

#include "sound/tone_schedule.h"

namespace quotaman {

class SteadyToneClock : public ToneClock {
 public:
  SteadyToneClock();  // cycle 0 is now
  std::int64_t now() override;
  void sleepUntil(std::int64_t cycle) override;

 private:
  std::int64_t originNs_ = 0;
};

}  // namespace quotaman
