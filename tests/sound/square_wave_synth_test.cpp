#include "sound/square_wave_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/random_source.h"
#include "records/record_scanner.h"
#include "support/fake_devices.h"
#include "support/tone_analysis.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::MeasuredTone;
using testing::SoundStretch;

// The start-up: two beeps, as Console::beep hands them over.
const std::vector<Tone> startUpBeeps{{1492, 144}, {1492, 144}};

// The scan's burst, made as the scanner makes it: 80 numbers of the random
// source turned into frequencies and handed to Console::tone.
std::vector<Tone> scanBurst() {
  testing::ConsoleRig rig;
  RandomSource random;
  for (int i = 0; i < RecordScanner::burstToneCount; ++i) {
    rig.console.tone(burstFrequencyHz(random.next()), RecordScanner::burstToneTicks);
  }
  return rig.tones.tones();
}

// The tones handed over back to back from cycle 0, as the program hands
// them over, and a device that starts at that instant and asks for buffers
// of `bufferFrames` until the last tone has sounded, and `tailBuffers` more.
// Returns the interleaved frames.
std::vector<std::int16_t> render(const std::vector<Tone>& tones, int sampleRateHz, int channels,
                                 int bufferFrames, int tailBuffers = 2) {
  ToneSchedule schedule;
  for (const Tone& tone : tones) {
    schedule.add(tone, 0);
  }
  SquareWaveSynth synth(sampleRateHz, 0);
  std::vector<std::int16_t> frames;
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(bufferFrames * channels));
  const auto callback = [&] {
    synth.fill(schedule, buffer, channels);
    frames.insert(frames.end(), buffer.begin(), buffer.end());
  };
  while (synth.nextCycle() < schedule.end()) {
    callback();
  }
  for (int i = 0; i < tailBuffers; ++i) {
    callback();
  }
  return frames;
}

double seconds(std::size_t samples, int sampleRateHz) {
  return static_cast<double>(samples) / sampleRateHz;
}

// What a listener checks: one unbroken sound from the first sample on,
// lasting the tones' time, every tone at its pitch and in its place.
void expectTonesHeard(const std::vector<std::int16_t>& mono, const std::vector<Tone>& tones,
                      int sampleRateHz) {
  const std::vector<SoundStretch> stretches = testing::soundStretches(mono);
  ASSERT_EQ(stretches.size(), 1u) << "a gap in the sound, or no sound";
  EXPECT_EQ(stretches[0].first, 0u);
  // Each tone lasts a whole number of timer cycles; the samples are cut at
  // the instants the tones change, so the whole is within a sample.
  EXPECT_NEAR(static_cast<double>(stretches[0].length()),
              testing::scheduleSamples(tones, sampleRateHz), 1.0);

  const std::vector<MeasuredTone> measured =
      testing::measureTones(testing::zeroCrossings(mono), tones, 0, sampleRateHz);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i) + ", divider " + std::to_string(tones[i].divider));
    ASSERT_GT(measured[i].halfPeriods, 0) << "no whole half period inside the tone";
    // The edges are placed to a fraction of a sample (the burst measures
    // within 0.02 % of its pitches, its half periods within 0.2 samples); a
    // skipped or repeated half period, or a tone out of its place, strays
    // further.
    EXPECT_NEAR(measured[i].frequencyHz, tones[i].frequencyHz(), tones[i].frequencyHz() * 0.001);
    EXPECT_LT(measured[i].worstHalfPeriodErrorSamples, 0.5);
  }
}

TEST(SquareWaveSynth, TheStartUpBeepsAreOneUnbrokenToneOfHalfASecond) {
  const int rates[] = {48000, 44100};
  for (int rateHz : rates) {
    SCOPED_TRACE(std::to_string(rateHz) + " Hz");
    const std::vector<std::int16_t> mono = render(startUpBeeps, rateHz, 1, 512);
    expectTonesHeard(mono, startUpBeeps, rateHz);
    // As one tone: 2 x 144 units of 2048 timer cycles, about 0.494 s.
    const std::vector<SoundStretch> stretches = testing::soundStretches(mono);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(seconds(stretches[0].length(), rateHz), 2 * 144 * 2048 / timerClockHz, 1e-4);
    EXPECT_NEAR(seconds(stretches[0].length(), rateHz), 0.49, 0.005);
    const std::vector<MeasuredTone> whole =
        testing::measureTones(testing::zeroCrossings(mono), {{1492, 288}}, 0, rateHz);
    EXPECT_NEAR(whole[0].frequencyHz, 799.72, 0.05) << "1193182 / 1492 Hz";
    EXPECT_LT(whole[0].worstHalfPeriodErrorSamples, 0.5) << "the wave breaks between the beeps";
  }
}

TEST(SquareWaveSynth, TheScanBurstPlaysEightyTonesInTwoSeconds) {
  const std::vector<Tone> burst = scanBurst();
  ASSERT_EQ(burst.size(), 80u);
  const int rates[] = {48000, 44100};
  for (int rateHz : rates) {
    SCOPED_TRACE(std::to_string(rateHz) + " Hz");
    const std::vector<std::int16_t> mono = render(burst, rateHz, 1, 512);
    expectTonesHeard(mono, burst, rateHz);
    // 80 tones of 16 units: 2.197 s.
    const std::vector<SoundStretch> stretches = testing::soundStretches(mono);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(seconds(stretches[0].length(), rateHz), 80 * 16 * 2048 / timerClockHz, 1e-4);
    EXPECT_NEAR(seconds(stretches[0].length(), rateHz), 2.2, 0.01);
  }
}

// The device decides how much it asks for at a time; the sound must not
// depend on it: the wave keeps its phase from one buffer to the next.
TEST(SquareWaveSynth, TheSoundIsTheSameWhateverTheBufferSize) {
  const std::vector<Tone> burst = scanBurst();
  const std::vector<std::int16_t> reference = render(burst, 48000, 1, 512, 0);
  struct Case {
    const char* name;
    int bufferFrames;
  };
  const Case cases[] = {{"one frame", 1}, {"an odd size", 441}, {"large buffers", 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int16_t> mono = render(burst, 48000, 1, c.bufferFrames, 0);
    ASSERT_GE(mono.size(), reference.size() - 512);
    mono.resize(reference.size());  // the last buffer ends elsewhere
    const std::size_t common = std::min(mono.size(), reference.size());
    std::size_t firstDifference = common;
    for (std::size_t i = 0; i < common; ++i) {
      if (mono[i] != reference[i]) {
        firstDifference = i;
        break;
      }
    }
    EXPECT_EQ(firstDifference, common) << "the sound differs from sample " << firstDifference;
  }
}

TEST(SquareWaveSynth, FillsEveryChannelAndIsSilentWhenTheQueueIsEmpty) {
  ToneSchedule schedule;
  SquareWaveSynth synth(48000, 0);
  std::vector<std::int16_t> stereo(2 * 512 + 1, 99);  // one sample beyond the last frame
  EXPECT_EQ(synth.fill(schedule, stereo, 2), 0) << "no tone frames from an empty queue";
  EXPECT_EQ(std::count(stereo.begin(), stereo.end(), 0),
            static_cast<std::ptrdiff_t>(stereo.size()));

  // Handed over at the instant of the next sample (512 x 1193182 / 48000 =
  // 12727.4 cycles, in cycle 12727). 16 units, half a clock tick, 27.46 ms:
  // sample 512 + 1318 starts 32763.4 cycles after the tone's start, before
  // its end at 16 x 2048 = 32768, so 1319 samples sound and the tone ends
  // in the third buffer after it.
  schedule.add({2386, 16}, synth.nextCycle());
  int toneFrames = 0;
  std::vector<std::int16_t> all;
  for (int buffer = 0; buffer < 4; ++buffer) {
    toneFrames += synth.fill(schedule, stereo, 2);
    all.insert(all.end(), stereo.begin(), stereo.end() - 1);
    EXPECT_EQ(stereo.back(), 0) << "the sample after the last whole frame";
  }
  EXPECT_EQ(toneFrames, 1319) << "the frames from the tone's start to its end, 27.46 ms";
  const std::vector<std::int16_t> left = testing::channelOf(all, 2, 0);
  EXPECT_EQ(left, testing::channelOf(all, 2, 1)) << "both channels carry the same sound";
  const std::vector<SoundStretch> stretches = testing::soundStretches(left);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_EQ(stretches[0].length(), 1319u);
  EXPECT_EQ(*std::max_element(left.begin(), left.end()), speakerAmplitude);
  EXPECT_EQ(*std::min_element(left.begin(), left.end()), -speakerAmplitude);
}

// A second opinion from an audio tool: sox reads the rendered beeps as a WAV
// file and reports their length and pitch.
TEST(SquareWaveSynth, SoxHearsTheStartUpBeepsAsOneToneOf800Hz) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sox is not installed (scripts/deps.sh installs it)";
  }
  const int rateHz = 48000;
  const std::vector<std::int16_t> mono = render(startUpBeeps, rateHz, 1, 512, 0);
  testing::TempDir dir;
  const std::string wav = dir.file("beeps.wav");
  testing::writeFile(wav, testing::wavFile(mono, rateHz));
  // The silence effect, run forwards and backwards, cuts the silence off
  // both ends; stat then measures what sounds. Its rough frequency is made
  // for a sine, so a low-pass filter first takes the square wave's
  // harmonics (2400 Hz and up) away and leaves the fundamental.
  const std::string command =
      "sox " + wav + " -n silence 1 1 0.1% reverse silence 1 1 0.1% reverse sinc -1200 stat 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
    report += chunk;
  }
  ASSERT_EQ(pclose(pipe), 0) << report;
  const auto valueOf = [&](const std::string& label) {
    const std::size_t at = report.find(label);
    EXPECT_NE(at, std::string::npos) << label << " not in:\n" << report;
    return at == std::string::npos ? 0.0 : std::atof(report.c_str() + at + label.size());
  };
  EXPECT_NEAR(valueOf("Length (seconds):"), 0.4943, 0.0005) << report;
  EXPECT_NEAR(valueOf("Rough   frequency:"), 799.7, 8.0) << report;
}

}  // namespace
}  // namespace quotaman
