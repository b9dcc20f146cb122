#include "sound/tone_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace quotaman {
namespace {

// One unit, 1/32 of the 18.2 Hz clock tick, is 65536 / 32 = 2048 cycles of
// the 1193182 Hz timer clock.
constexpr std::int64_t unit = 2048;

// What the schedule sounds from cycle `from` for `totalCycles`, looked at
// in steps of at most `step` cycles, with adjacent stretches of one divider
// joined, so that a timeline reads the same however finely it was looked at.
std::vector<ToneStretch> timelineOf(const ToneSchedule& schedule, std::int64_t from,
                                    std::int64_t totalCycles, std::int64_t step) {
  std::vector<ToneStretch> timeline;
  for (std::int64_t cycle = from; cycle < from + totalCycles;) {
    const ToneStretch at = schedule.at(cycle);
    EXPECT_GT(at.cycles, 0);
    const ToneStretch stretch{at.divider, std::min({at.cycles, step, from + totalCycles - cycle})};
    cycle += stretch.cycles;
    if (!timeline.empty() && timeline.back().divider == stretch.divider) {
      timeline.back().cycles += stretch.cycles;
    } else {
      timeline.push_back(stretch);
    }
  }
  return timeline;
}

ToneSchedule scheduleOf(const std::vector<Tone>& tones, std::int64_t now = 0) {
  ToneSchedule schedule;
  for (const Tone& tone : tones) {
    schedule.add(tone, now);
  }
  return schedule;
}

TEST(ToneSchedule, TonesPlayInOrderBackToBackThenTheSpeakerFallsSilent) {
  const std::vector<Tone> melody{{1000, 2}, {2000, 1}, {1000, 3}};
  const std::vector<ToneStretch> melodyTimeline{
      {1000, 2 * unit}, {2000, unit}, {1000, 3 * unit}, {0, 5000}};
  const std::vector<Tone> twoBeeps{{1492, 144}, {1492, 144}};
  // Two beeps in a row sound as one tone of twice the length.
  const std::vector<ToneStretch> twoBeepsTimeline{{1492, 2 * 144 * unit}, {0, 5000}};
  struct Case {
    const char* name;
    const std::vector<Tone>& tones;
    std::int64_t handedOverAt;
    std::int64_t step;  // cycles looked at in one go
    const std::vector<ToneStretch>& expected;
  };
  const Case cases[] = {
      {"steps smaller than a unit", melody, 0, 1000, melodyTimeline},
      {"steps of exactly one unit", melody, 0, unit, melodyTimeline},
      {"steps of single cycles", melody, 0, 1, melodyTimeline},
      {"one step for everything", melody, 0, 1'000'000, melodyTimeline},
      {"handed over later on the clock", melody, 123'456, 777, melodyTimeline},
      {"two beeps in a row", twoBeeps, 0, 7777, twoBeepsTimeline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToneSchedule schedule = scheduleOf(c.tones, c.handedOverAt);
    std::int64_t total = 0;
    for (const ToneStretch& s : c.expected) {
      total += s.cycles;
    }
    EXPECT_EQ(timelineOf(schedule, c.handedOverAt, total, c.step), c.expected);
    EXPECT_EQ(schedule.at(c.handedOverAt + total).divider, 0) << "silent after the last tone";
  }
}

TEST(ToneSchedule, AToneHandedOverOnceTheQueueHasRunEmptyStartsAtOnce) {
  ToneSchedule schedule;
  EXPECT_FALSE(schedule.everPlayed());
  schedule.add({1000, 1}, 0);
  schedule.add({2000, 1}, 10'000);  // the first ended at 2048
  schedule.add({3000, 1}, 10'500);  // the second still plays: behind it
  EXPECT_EQ(timelineOf(schedule, 0, 16'000, 100),
            (std::vector<ToneStretch>{
                {1000, unit}, {0, 10'000 - unit}, {2000, unit}, {3000, unit}, {0, 1'904}}));
  EXPECT_EQ(schedule.end(), 10'000 + 2 * unit);
}

// Where the queue stands is a matter of the time: tones wait until they
// start, the playing one does not count, and it plays until its end.
TEST(ToneSchedule, TheQueueStandsAsTheClockSays) {
  // 33 tones of 2 units from cycle 1000 on: the first plays, 32 wait.
  ToneSchedule schedule;
  for (int i = 0; i < 33; ++i) {
    schedule.add({100 + i, 2}, 1000);
  }
  struct Case {
    const char* name;
    std::int64_t now;
    int waiting;
    std::int64_t playingEnd;
  };
  const Case cases[] = {
      {"as the first starts", 1000, 32, 1000 + 2 * unit},
      {"a cycle before the first ends", 1000 + 2 * unit - 1, 32, 1000 + 2 * unit},
      {"as the second starts", 1000 + 2 * unit, 31, 1000 + 4 * unit},
      {"in the last", 1000 + 65 * unit, 0, 1000 + 66 * unit},
      {"after the last: nothing plays", 1000 + 66 * unit, 0, 1000 + 66 * unit},
      {"long after", 9'999'999, 0, 9'999'999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(schedule.waitingAt(c.now), c.waiting);
    EXPECT_EQ(schedule.playingEndAt(c.now), c.playingEnd);
  }
}

TEST(ToneSchedule, ForgettingDropsOnlyTonesThatHaveEnded) {
  ToneSchedule schedule = scheduleOf({{1000, 1}, {2000, 1}, {3000, 1}});
  schedule.forgetUntil(unit);  // the first ends exactly there
  EXPECT_EQ(schedule.size(), 2u);
  EXPECT_EQ(schedule.at(unit), (ToneStretch{2000, unit}));
  schedule.forgetUntil(2 * unit + 1);
  EXPECT_EQ(schedule.size(), 1u);
  EXPECT_EQ(schedule.at(2 * unit + 1), (ToneStretch{3000, unit - 1}));
  EXPECT_EQ(schedule.end(), 3 * unit) << "the end is kept";
}

// ---- Sample by sample ----------------------------------------------------------

TEST(ToneSampler, SamplesFollowTheTimerClockHoweverTheyAreAskedFor) {
  // Sample k plays what sounds at k / rate seconds = k * 1193182 / rate
  // cycles after the device's first. Tone A covers cycles [0, 2048), so at
  // 48 kHz samples 0 to 82 (82.39 is where it ends); B covers [2048, 4096),
  // samples 83 to 164. Two beeps last 589824 cycles, 23727.77 samples:
  // samples 0 to 23727.
  struct Case {
    const char* name;
    std::vector<Tone> tones;
    int sampleRateHz;
    std::int64_t firstCycle;  // the device's first sample
    int maxSamples;           // per call, as an audio callback's buffer
    std::vector<ToneSampler::Run> expected;
  };
  const std::vector<Tone> twoTones{{1000, 1}, {2000, 1}};
  const std::vector<Tone> twoBeeps{{1492, 144}, {1492, 144}};
  const std::vector<Tone> lateEnd{{1000, 13}, {2000, 1}};  // A ends at 13 x 2048 cycles
  const std::vector<ToneSampler::Run> lateEndRuns{{1000, 985}, {2000, 75}, {0, 40}};
  const Case cases[] = {
      {"two tones, one sample at a time", twoTones, 48000, 0, 1, {{1000, 83}, {2000, 82}, {0, 35}}},
      {"two tones, in one buffer", twoTones, 48000, 0, 200, {{1000, 83}, {2000, 82}, {0, 35}}},
      {"two tones at 44.1 kHz", twoTones, 44100, 0, 64, {{1000, 76}, {2000, 76}, {0, 48}}},
      {"two beeps in 512-sample buffers", twoBeeps, 48000, 0, 512, {{1492, 23728}, {0, 272}}},
      {"two beeps in odd buffers", twoBeeps, 48000, 0, 441, {{1492, 23728}, {0, 272}}},
      // At 44.1 kHz sample 984 starts at 26623.38 cycles, 0.62 before A ends.
      {"A ends just after a sample starts, one at a time", lateEnd, 44100, 0, 1, lateEndRuns},
      {"A ends just after a sample starts, in buffers", lateEnd, 44100, 0, 328, lateEndRuns},
      // A device that starts one unit before the tones hears 83 samples of
      // silence first: the tones end at ceil(6144 x 48000 / 1193182) = 248.
      {"a device that starts before the tones",
       twoTones,
       48000,
       -unit,
       50,
       {{0, 83}, {1000, 82}, {2000, 83}, {0, 52}}},
      // One that starts where A ends hears B alone, from its first sample.
      {"a device that starts later", twoTones, 48000, unit, 100, {{2000, 83}, {0, 117}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToneSchedule schedule = scheduleOf(c.tones);
    ToneSampler sampler(c.sampleRateHz, c.firstCycle);
    int total = 0;
    for (const auto& run : c.expected) {
      total += run.samples;
    }
    std::vector<ToneSampler::Run> runs;
    for (int done = 0; done < total;) {
      const int ask = std::min(c.maxSamples, total - done);
      const ToneSampler::Run run = sampler.next(schedule, ask);
      ASSERT_GE(run.samples, 1);
      ASSERT_LE(run.samples, ask);
      done += run.samples;
      if (!runs.empty() && runs.back().divider == run.divider) {
        runs.back().samples += run.samples;
      } else {
        runs.push_back(run);
      }
    }
    EXPECT_EQ(runs, c.expected);
  }
}

}  // namespace
}  // namespace quotaman
