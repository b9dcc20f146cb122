#include "sound/clocked_tone_output.h"

namespace quotaman {

ClockedToneOutput::ClockedToneOutput(ToneClock& clock) : clock_(clock) {}

ClockedToneOutput::ClockedToneOutput(std::unique_ptr<ToneClock> clock)
    : ownClock_(std::move(clock)), clock_(*ownClock_) {}

void ClockedToneOutput::handOver(const Tone& tone) {
  {
    // Only this thread changes the schedule, so it may be let go while
    // sleeping: what it said about the playing tone still holds.
    std::unique_lock lock(mutex_);
    std::int64_t now = clock_.now();
    if (schedule_.waitingAt(now) >= toneQueueCapacity) {
      const std::int64_t playingEnd = schedule_.playingEndAt(now);
      lock.unlock();
      clock_.sleepUntil(playingEnd);
      lock.lock();
      now = clock_.now();
    }
    schedule_.forgetUntil(now - historyCycles);
    schedule_.add(tone, now);
  }
  if (listener_) {
    listener_(tone);
  }
}

void ClockedToneOutput::drain() {
  std::int64_t until = 0;
  {
    std::lock_guard lock(mutex_);
    if (!schedule_.everPlayed()) {
      return;
    }
    until = schedule_.end() + playOutCycles_.load();
  }
  if (clock_.now() < until) {
    clock_.sleepUntil(until);
  }
  if (drainListener_) {
    drainListener_();
  }
}

}  // namespace quotaman
