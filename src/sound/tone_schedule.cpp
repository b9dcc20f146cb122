#include "sound/tone_schedule.h"

#include <algorithm>
#include <cassert>

namespace quotaman {

namespace {

std::int64_t cyclesOf(const Tone& tone) {
  return tone.durationUnits * timerCyclesPerUnit;
}

// For the non-negative counts of ToneSampler.
std::int64_t divideRoundingUp(std::int64_t numerator, std::int64_t denominator) {
  return (numerator + denominator - 1) / denominator;
}

}  // namespace

// ---- ToneSchedule -------------------------------------------------------------

void ToneSchedule::add(const Tone& tone, std::int64_t now) {
  assert(tone.durationUnits > 0 && "a tone lasts at least one unit");
  const std::int64_t start = everPlayed_ ? std::max(end_, now) : now;
  end_ = start + cyclesOf(tone);
  everPlayed_ = true;
  tones_.push_back(Entry{tone.divider, start, end_});
}

std::deque<ToneSchedule::Entry>::const_iterator ToneSchedule::firstNotEndedAt(
    std::int64_t cycle) const {
  return std::upper_bound(tones_.begin(), tones_.end(), cycle,
                          [](std::int64_t instant, const Entry& e) { return instant < e.end; });
}

int ToneSchedule::waitingAt(std::int64_t now) const {
  const auto notStarted =
      std::upper_bound(tones_.begin(), tones_.end(), now,
                       [](std::int64_t instant, const Entry& e) { return instant < e.start; });
  return static_cast<int>(tones_.end() - notStarted);
}

std::int64_t ToneSchedule::playingEndAt(std::int64_t now) const {
  const auto tone = firstNotEndedAt(now);
  if (tone == tones_.end() || tone->start > now) {
    return now;
  }
  return tone->end;
}

ToneStretch ToneSchedule::at(std::int64_t cycle) const {
  const auto tone = firstNotEndedAt(cycle);
  if (tone == tones_.end()) {
    return ToneStretch{0, endOfTime};  // silent for good, unless tones come
  }
  if (tone->start > cycle) {
    return ToneStretch{0, tone->start - cycle};  // a gap: the queue had run empty
  }
  return ToneStretch{tone->divider, tone->end - cycle};
}

void ToneSchedule::forgetUntil(std::int64_t cycle) {
  tones_.erase(tones_.begin(), firstNotEndedAt(cycle));
}

// ---- ToneSampler ------------------------------------------------------------------

ToneSampler::ToneSampler(int sampleRateHz, std::int64_t firstCycle)
    : sampleRateHz_(sampleRateHz), firstCycle_(firstCycle) {
  assert(sampleRateHz > 0 && sampleRateHz <= timerClockCyclesPerSecond &&
         "a sample must last at least one timer cycle");
}

std::int64_t ToneSampler::cycleOfSample(std::int64_t sample) const {
  // Sample k sounds at k * 1193182 / rate cycles after the first. Every
  // tone boundary is a whole cycle, so the instant rounded down to its
  // cycle lies in the same tone as the instant itself.
  return firstCycle_ + sample * timerClockCyclesPerSecond / sampleRateHz_;
}

ToneSampler::Run ToneSampler::next(const ToneSchedule& schedule, int maxSamples) {
  assert(maxSamples > 0 && "a run has at least one sample");
  const std::int64_t cycle = cycleOfSample(sample_);
  const ToneStretch stretch = schedule.at(cycle);
  // The samples whose instants lie before the stretch's end play it: those
  // before ceil((end - first) * rate / 1193182). At least sample_ itself.
  std::int64_t upTo = sample_ + maxSamples;
  if (stretch.cycles < cycleOfSample(upTo) - cycle) {
    const std::int64_t end = cycle + stretch.cycles;
    upTo = divideRoundingUp((end - firstCycle_) * sampleRateHz_, timerClockCyclesPerSecond);
  }
  const Run run{stretch.divider, static_cast<int>(upTo - sample_)};
  sample_ = upTo;
  return run;
}

}  // namespace quotaman
