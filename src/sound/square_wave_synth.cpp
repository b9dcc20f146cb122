#include "sound/square_wave_synth.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace quotaman {

namespace {

// The timer's counter has 16 bits; a divider of 0 stood for 65536.
[[maybe_unused]] constexpr int largestDivider = 65536;  // checked in debug builds

}  // namespace

SquareWaveSynth::SquareWaveSynth(int sampleRateHz, std::int64_t firstCycle, int amplitude)
    : sampler_(sampleRateHz, firstCycle), sampleRateHz_(sampleRateHz), amplitude_(amplitude) {
  assert(amplitude >= 0 && amplitude <= INT16_MAX && "the level must fit a 16-bit sample");
}

int SquareWaveSynth::fill(const ToneSchedule& schedule, std::span<std::int16_t> samples,
                          int channels) {
  assert(channels > 0 && "a frame has at least one channel");
  const std::size_t width = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / width;
  int toneFrames = 0;
  std::size_t frame = 0;
  while (frame < frames) {
    const int asked = static_cast<int>(std::min<std::size_t>(frames - frame, INT_MAX));
    const ToneSampler::Run run = sampler_.next(schedule, asked);
    for (int i = 0; i < run.samples; ++i, ++frame) {
      std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(frame * width), channels,
                  nextSample(run.divider));
    }
    if (run.divider != 0) {
      toneFrames += run.samples;
    }
  }
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(frames * width), samples.end(), 0);
  return toneFrames;
}

std::int16_t SquareWaveSynth::nextSample(int divider) {
  if (divider == 0) {
    divider_ = 0;
    phase_ = 0;
    return 0;
  }
  assert(divider > 0 && divider <= largestDivider && "a divider of the 16-bit timer counter");
  if (divider_ == 0) {
    phase_ = 0;  // a tone after silence starts at the beginning of its high half
  } else if (divider != divider_) {
    // The new pitch goes on from the same point of its period: no jump in
    // the wave where one tone meets the next.
    phase_ = phase_ * divider / divider_;
  }
  divider_ = divider;

  const std::int64_t period = divider * sampleRateHz_;
  // Twice the time the wave has been high from the start of a period up to
  // the instant x: half of every whole period, and the high half of the
  // period x falls into, as far as x reaches into it.
  const auto twiceHighUpTo = [period](std::int64_t x) {
    return x / period * period + std::min(2 * (x % period), period);
  };
  const std::int64_t sampleLength = timerClockCyclesPerSecond;
  const std::int64_t start = phase_;
  const std::int64_t end = start + sampleLength;
  // Over the sample, high minus low is twice the high time minus the length.
  const std::int64_t highMinusLow = twiceHighUpTo(end) - twiceHighUpTo(start) - sampleLength;
  phase_ = end % period;
  return static_cast<std::int16_t>(amplitude_ * highMinusLow / sampleLength);
}

}  // namespace quotaman
