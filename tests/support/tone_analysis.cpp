/*
 * Measures generated 16-bit sound: takes one channel out of interleaved frames, finds the
 * stretches between silences, and checks the spacing of zero crossings against a schedule of
 * tones. The output of zeroCrossings is the input of measureTones, with positions in samples,
 * fractions included, so startSample must count from the same origin. Apart from that, wavFile
 * packs samples into a mono WAV image in memory.
 */
#include "support/tone_analysis.h"

#include <algorithm>
#include <cmath>

namespace quotaman::testing {

std::vector<std::int16_t> channelOf(std::span<const std::int16_t> frames, int channels,
                                    int channel) {
  std::vector<std::int16_t> samples;
  // With two channels, channel 1 takes indices 1, 3, 5 and so on. The channel count must be above
  // zero, or the loop would not advance.
  for (std::size_t i = static_cast<std::size_t>(channel); i < frames.size();
       i += static_cast<std::size_t>(channels)) {
    samples.push_back(frames[i]);
  }
  return samples;
}

std::vector<SoundStretch> soundStretches(std::span<const std::int16_t> samples) {
  std::vector<SoundStretch> stretches;
  std::size_t i = 0;
  while (i < samples.size()) {
    // Silence is two zeros in a row, or a zero at the very end. A single zero is part of a wave
    // passing through: 5, 0, -5 is one stretch.
    if (samples[i] == 0 && (i + 1 == samples.size() || samples[i + 1] == 0)) {
      while (i < samples.size() && samples[i] == 0) {
        ++i;
      }
      continue;
    }
    SoundStretch stretch{i, i};
    while (i < samples.size() &&
           !(samples[i] == 0 && (i + 1 == samples.size() || samples[i + 1] == 0))) {
      ++i;
    }
    // The end is one past the last sounding sample: 5, -5, 0, 0 gives the stretch 0 to 2.
    stretch.end = i;
    stretches.push_back(stretch);
  }
  return stretches;
}

std::vector<double> zeroCrossings(std::span<const std::int16_t> samples) {
  std::vector<double> crossings;
  bool haveLast = false;  // a non-zero sample since the last silence
  std::size_t last = 0;
  int zerosInARow = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      if (++zerosInARow >= 2) {
        // Forgetting the last sample keeps a silence from being counted as a crossing between the
        // sounds on either side of it.
        haveLast = false;
      }
      continue;
    }
    zerosInARow = 0;
    if (haveLast && (samples[i] > 0) != (samples[last] > 0)) {
      const double a = samples[last];
      const double b = samples[i];
      // The crossing lies on the straight line between the two samples: 300 at index 4 and -100 at
      // index 5 give 4 + 300 / 400 = 4.75.
      crossings.push_back(static_cast<double>(last) + static_cast<double>(i - last) * a / (a - b));
    }
    haveLast = true;
    last = i;
  }
  return crossings;
}

double scheduleSamples(const std::vector<Tone>& schedule, int sampleRateHz) {
  double seconds = 0;
  for (const Tone& tone : schedule) {
    seconds += tone.durationSeconds();
  }
  return seconds * sampleRateHz;
}

std::vector<MeasuredTone> measureTones(const std::vector<double>& crossings,
                                       const std::vector<Tone>& schedule, double startSample,
                                       int sampleRateHz) {
  std::vector<MeasuredTone> measured;
  double toneStart = startSample;
  for (const Tone& tone : schedule) {
    const double toneEnd = toneStart + tone.durationSeconds() * sampleRateHz;
    const double halfPeriodSamples = sampleRateHz / tone.frequencyHz() / 2;
    MeasuredTone result;
    // The search needs ascending crossings, as zeroCrossings gives them. Only those strictly
    // between the tone's start and end are used.
    const auto first = std::upper_bound(crossings.begin(), crossings.end(), toneStart);
    auto lastInside = first;
    for (auto c = first; c != crossings.end() && *c < toneEnd; ++c) {
      if (c != first) {
        ++result.halfPeriods;
        result.worstHalfPeriodErrorSamples = std::max(result.worstHalfPeriodErrorSamples,
                                                      std::abs(*c - *(c - 1) - halfPeriodSamples));
      }
      lastInside = c;
    }
    // One half period needs two crossings. Without them the result keeps its initial frequency,
    // and the division by a zero distance is avoided.
    if (result.halfPeriods > 0) {
      // Two half periods make one cycle: 10 of them over 240 samples at 48000 Hz give 48000 * 10 /
      // 480 = 1000 Hz.
      result.frequencyHz = sampleRateHz * result.halfPeriods / (2 * (*lastInside - *first));
    }
    measured.push_back(result);
    // The boundary is carried on unrounded, so rounding to whole samples does not add up along the
    // schedule.
    toneStart = toneEnd;
  }
  return measured;
}

namespace {

void appendLittleEndian(std::string& bytes, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

}  // namespace

std::string wavFile(std::span<const std::int16_t> samples, int sampleRateHz) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string bytes = "RIFF";
  // The size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's head make 36.
  appendLittleEndian(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  appendLittleEndian(bytes, 16, 4);  // the size of the format block
  appendLittleEndian(bytes, 1, 2);   // PCM
  appendLittleEndian(bytes, 1, 2);   // mono
  appendLittleEndian(bytes, static_cast<std::uint32_t>(sampleRateHz), 4);
  appendLittleEndian(bytes, static_cast<std::uint32_t>(sampleRateHz) * 2, 4);  // bytes a second
  appendLittleEndian(bytes, 2, 2);                                             // bytes a frame
  appendLittleEndian(bytes, 16, 2);                                            // bits a sample
  bytes += "data";
  appendLittleEndian(bytes, dataBytes, 4);
  for (std::int16_t sample : samples) {
    appendLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
  }
  return bytes;
}

}  // namespace quotaman::testing
