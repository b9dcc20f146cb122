#include "sound/tone_queue.h"

#include <algorithm>
#include <cassert>

namespace quotaman {

namespace {

std::int64_t cyclesOf(const Tone& tone) {
  return static_cast<std::int64_t>(tone.durationUnits) * timerCyclesPerUnit;
}

// For the non-negative counts of ToneSampler.
std::int64_t divideRoundingUp(std::int64_t numerator, std::int64_t denominator) {
  return (numerator + denominator - 1) / denominator;
}

}  // namespace

// ---- The program's side -----------------------------------------------------

void ToneQueue::handOver(const Tone& tone) {
  std::unique_lock lock(mutex_);
  if (waitingLocked() >= toneQueueCapacity) {
    ++blockedProducers_;
    changed_.wait(lock, [&] { return closed_ || waitingLocked() < toneQueueCapacity; });
    --blockedProducers_;
  }
  if (closed_) {
    return;
  }
  tones_.push_back(tone);
  changed_.notify_all();
}

void ToneQueue::drain() {
  std::unique_lock lock(mutex_);
  if (tones_.empty()) {
    return;
  }
  ++blockedProducers_;
  changed_.wait(lock, [&] { return closed_ || tones_.empty(); });
  --blockedProducers_;
}

// ---- The player's side --------------------------------------------------------

std::optional<ToneStretch> ToneQueue::playing() const {
  std::lock_guard lock(mutex_);
  if (tones_.empty()) {
    return std::nullopt;
  }
  return ToneStretch{tones_.front().divider, cyclesOf(tones_.front()) - playedCycles_};
}

ToneStretch ToneQueue::advance(std::int64_t cycles) {
  assert(cycles >= 0 && "playback does not run backwards");
  std::lock_guard lock(mutex_);
  if (tones_.empty()) {
    return ToneStretch{0, cycles};
  }
  const Tone& tone = tones_.front();
  const std::int64_t step = std::min(cycles, cyclesOf(tone) - playedCycles_);
  const ToneStretch passed{tone.divider, step};
  playedCycles_ += step;
  if (playedCycles_ >= cyclesOf(tone)) {
    tones_.pop_front();
    playedCycles_ = 0;
    changed_.notify_all();
  }
  return passed;
}

bool ToneQueue::waitForTone() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || !tones_.empty(); });
  return !closed_;
}

void ToneQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

// ---- For looking on -------------------------------------------------------------

int ToneQueue::waitingCount() const {
  std::lock_guard lock(mutex_);
  return waitingLocked();
}

int ToneQueue::blockedProducers() const {
  std::lock_guard lock(mutex_);
  return blockedProducers_;
}

// ---- ToneSampler ------------------------------------------------------------------

ToneSampler::ToneSampler(ToneQueue& queue, int sampleRateHz)
    : queue_(queue), sampleRateHz_(sampleRateHz) {
  assert(sampleRateHz > 0 && sampleRateHz <= timerClockCyclesPerSecond &&
         "a sample must last at least one timer cycle");
}

ToneSampler::Run ToneSampler::next(int maxSamples) {
  assert(maxSamples > 0 && "a run has at least one sample");
  // Sample k starts at k * 1193182 / rate cycles. Advancing the queue up to
  // the whole cycle that sample `end` starts in passes every instant of the
  // samples before it (they are at least one cycle apart) and none of its
  // own: rounding up would pass a tone ending within that cycle, and the
  // next call would give sample `end` the tone after it.
  const std::int64_t end = sample_ + maxSamples;
  const std::int64_t endCycle = end * timerClockCyclesPerSecond / sampleRateHz_;
  for (;;) {
    const ToneStretch stretch = queue_.advance(endCycle - cycle_);
    cycle_ += stretch.cycles;
    // The samples that start before the stretch's end play it.
    const std::int64_t upTo =
        std::min(end, divideRoundingUp(cycle_ * sampleRateHz_, timerClockCyclesPerSecond));
    if (upTo > sample_) {
      const Run run{stretch.divider, static_cast<int>(upTo - sample_)};
      sample_ = upTo;
      return run;
    }
    // The stretch lay wholly between two sample instants: no sample hears it.
  }
}

}  // namespace quotaman
