// Measuring rendered speaker sound the way one would measure a recording,
// knowing nothing of how it was made: where the sound is and where it is
// silent, where the wave crosses zero, and from the crossings the pitch of
// each tone and whether the wave runs on unbroken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/devices.h"

namespace quotaman::testing {

// The samples of one channel out of interleaved frames.
std::vector<std::int16_t> channelOf(std::span<const std::int16_t> frames, int channels,
                                    int channel);

// A stretch of sound between silences: samples [first, end). Silence is two
// zero samples or more in a row (a square wave has at most one zero sample
// at a time, where an edge falls on the middle of a sample).
struct SoundStretch {
  std::size_t first = 0;
  std::size_t end = 0;
  std::size_t length() const { return end - first; }
};
std::vector<SoundStretch> soundStretches(std::span<const std::int16_t> samples);

// The instants, in samples, where the wave changes sign, found by linear
// interpolation between the samples on either side. A silence in between
// is no crossing.
std::vector<double> zeroCrossings(std::span<const std::int16_t> samples);

// One tone of a schedule as the sound shows it.
struct MeasuredTone {
  double frequencyHz = 0;  // 0 when no half period lay wholly inside the tone
  int halfPeriods = 0;     // whole half periods of the wave inside the tone
  // The half period that strays furthest from the one the tone's pitch
  // makes, in samples.
  double worstHalfPeriodErrorSamples = 0;
};

// Measures each tone where the schedule puts it: the tones follow each other
// from sample `startSample` on, each lasting its duration at `sampleRateHz`.
// Only half periods lying wholly inside a tone count for it, so a tone that
// is not where the schedule says shows as a wrong pitch or a stray half
// period.
std::vector<MeasuredTone> measureTones(const std::vector<double>& crossings,
                                       const std::vector<Tone>& schedule, double startSample,
                                       int sampleRateHz);

// The length of the tones at `sampleRateHz`, in samples.
double scheduleSamples(const std::vector<Tone>& schedule, int sampleRateHz);

// The tones as 16-bit mono WAV, to keep or to hand to other tools.
std::string wavFile(std::span<const std::int16_t> samples, int sampleRateHz);

}  // namespace quotaman::testing
