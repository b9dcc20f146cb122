// The PC speaker's sound as audio samples. The speaker was driven by the
// timer's square wave: the output stayed high for half of the divider's
// cycles and low for the other half. This synthesiser plays the tone
// schedule as such a wave, sample by sample, for an audio device's
// callback; tests render through the same object into a plain buffer.
//
// The wave keeps its phase from one tone to the next and from one buffer to
// the next, so tones follow each other without a gap or a click and two
// equal tones in a row are one unbroken tone, whatever the buffer size. A
// sample that an edge of the wave falls into gets the average level over
// its interval, as a speaker cone smooths the edge; that keeps the pitch
// steady at rates that do not divide the timer clock evenly and plays a
// pitch above half the sample rate as near silence rather than as noise.
#pragma once

#include <cstdint>
#include <span>

#include "sound/tone_schedule.h"

namespace quotaman {

// The peak level of the wave in 16-bit samples: about 18 % of full scale, a
// moderate loudness for a square wave, which is as loud as its peak.
inline constexpr int speakerAmplitude = 6000;

class SquareWaveSynth {
 public:
  // Plays at `sampleRateHz`, its first sample at the instant `firstCycle`
  // of the schedule; each fill goes on where the last one ended.
  SquareWaveSynth(int sampleRateHz, std::int64_t firstCycle, int amplitude = speakerAmplitude);

  // Fills `samples`, frames of `channels` interleaved samples that all carry
  // the same level, with what the schedule has over them: the tone's wave,
  // or 0 while the queue is empty. Samples after the last whole frame are 0.
  // Returns the number of frames in which a tone sounded.
  int fill(const ToneSchedule& schedule, std::span<std::int16_t> samples, int channels);

  int sampleRateHz() const { return sampler_.sampleRateHz(); }
  // The instant of the next sample on the schedule's clock.
  std::int64_t nextCycle() const { return sampler_.nextCycle(); }

 private:
  std::int16_t nextSample(int divider);

  ToneSampler sampler_;
  std::int64_t sampleRateHz_;
  std::int64_t amplitude_;
  int divider_ = 0;  // of the wave at the last sample; 0 after silence
  // Where the wave stands in its period, in 1/sampleRateHz_ of a timer cycle
  // (one sample is then exactly 1193182 of them): 0 to divider_ *
  // sampleRateHz_, the high half first.
  std::int64_t phase_ = 0;
};

}  // namespace quotaman
