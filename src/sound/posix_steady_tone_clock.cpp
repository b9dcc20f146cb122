#include "sound/posix_steady_tone_clock.h"

#include <cerrno>
#include <ctime>

#include "sound/tone_schedule.h"

namespace quotaman {

namespace {

constexpr std::int64_t nsPerSecond = 1'000'000'000;

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * nsPerSecond + now.tv_nsec;
}

// Whole seconds and the rest apart, so that no product overflows however
// long the machine has been up.
std::int64_t cyclesOfNs(std::int64_t ns) {
  return ns / nsPerSecond * timerClockCyclesPerSecond +
         ns % nsPerSecond * timerClockCyclesPerSecond / nsPerSecond;
}

// The first nanosecond at or after the cycle's start.
std::int64_t nsOfCycles(std::int64_t cycles) {
  const std::int64_t rest = cycles % timerClockCyclesPerSecond;
  return cycles / timerClockCyclesPerSecond * nsPerSecond +
         (rest * nsPerSecond + timerClockCyclesPerSecond - 1) / timerClockCyclesPerSecond;
}

}  // namespace

SteadyToneClock::SteadyToneClock() : originNs_(monotonicNs()) {}

std::int64_t SteadyToneClock::now() {
  return cyclesOfNs(monotonicNs() - originNs_);
}

void SteadyToneClock::sleepUntil(std::int64_t cycle) {
  if (cycle <= 0) {
    return;
  }
  const std::int64_t deadlineNs = originNs_ + nsOfCycles(cycle);
  const timespec deadline{static_cast<time_t>(deadlineNs / nsPerSecond),
                          static_cast<long>(deadlineNs % nsPerSecond)};
  // An absolute deadline: a signal that interrupts the sleep (a window
  // resize, say) does not make it longer when it is resumed.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace quotaman
