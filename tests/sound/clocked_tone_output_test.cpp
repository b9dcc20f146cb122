// The program's side of the tone generator on a clock that never sleeps:
// every wait is a sleep on the clock until an instant the tones alone give.
#include "sound/clocked_tone_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound_fakes.h"

namespace quotaman {
namespace {

using testing::FakeToneClock;

constexpr std::int64_t unit = timerCyclesPerUnit;

TEST(ClockedToneOutput, AHandOverWithThirtyTwoWaitingSleepsUntilThePlayingToneEnds) {
  FakeToneClock clock;
  ClockedToneOutput output(clock);
  // The first tone starts at once and does not count: 33 go in without a wait.
  for (int i = 0; i < 33; ++i) {
    output.handOver({100 + i, 2});
  }
  EXPECT_EQ(clock.sleeps(), 0);
  output.handOver({999, 1});
  EXPECT_EQ(clock.sleepDeadlines(), (std::vector<std::int64_t>{2 * unit}));
  // The tones go on while the program works: 3 units later the next tone
  // has ended too, so one hand-over goes in at once and the next one waits
  // for the tone playing then, the fourth, to end at 6 units.
  clock.advance(3 * unit);
  output.handOver({1000, 1});
  output.handOver({1001, 1});
  EXPECT_EQ(clock.sleepDeadlines(), (std::vector<std::int64_t>{2 * unit, 6 * unit}));
  output.withSchedule([&](const ToneSchedule& schedule) {
    EXPECT_EQ(schedule.at(6 * unit).divider, 103) << "the tones play in order";
    EXPECT_EQ(schedule.end(), 33 * 2 * unit + 3 * unit);
  });
}

TEST(ClockedToneOutput, TheStartUpAndTheScanTakeTheTonesOwnTime) {
  FakeToneClock clock;
  ClockedToneOutput output(clock);
  output.handOver({1492, 144});
  output.handOver({1492, 144});
  for (int i = 0; i < 80; ++i) {
    output.handOver({600 + i, 16});
  }
  EXPECT_EQ(clock.sleeps(), 82 - 33);
  // The 34th tone waits for the first beep; each one after that for the
  // tone before the one it follows into the queue.
  const std::vector<std::int64_t> deadlines = clock.sleepDeadlines();
  ASSERT_FALSE(deadlines.empty());
  EXPECT_EQ(deadlines[0], 144 * unit);
  EXPECT_EQ(deadlines[1], 288 * unit);
  EXPECT_EQ(deadlines[2], 288 * unit + 16 * unit);
  output.drain();
  EXPECT_EQ(clock.now(), (288 + 1280) * unit);
  EXPECT_NEAR(static_cast<double>(clock.now()) / timerClockCyclesPerSecond, 2.691, 0.0005);
}

TEST(ClockedToneOutput, DrainSleepsUntilTheLastToneHasEndedAndPlayedOut) {
  struct Case {
    const char* name;
    std::vector<Tone> tones;
    std::int64_t programWorks;  // cycles between the last hand-over and the drain
    std::int64_t playOutCycles;
    std::vector<std::int64_t> expectedSleeps;
  };
  const Case cases[] = {
      {"nothing ever queued", {}, 0, 0, {}},
      {"nothing queued, with a device", {}, 0, 5000, {}},
      {"tones still queued", {{1000, 1}, {2000, 2}}, 0, 0, {3 * unit}},
      {"the last one half played", {{1000, 2}}, unit, 0, {2 * unit}},
      {"all played already", {{1000, 1}}, 5 * unit, 0, {}},
      {"a device plays behind the clock", {{1000, 1}}, 0, 5000, {unit + 5000}},
      {"played, but not yet heard", {{1000, 1}}, unit + 100, 5000, {unit + 5000}},
      {"played and heard", {{1000, 1}}, unit + 5000, 5000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToneClock clock;
    ClockedToneOutput output(clock);
    output.setPlayOutCycles(c.playOutCycles);
    for (const Tone& tone : c.tones) {
      output.handOver(tone);
    }
    clock.advance(c.programWorks);
    output.drain();
    EXPECT_EQ(clock.sleepDeadlines(), c.expectedSleeps);
  }
}

TEST(ClockedToneOutput, TheListenerHearsOfEveryHandOver) {
  FakeToneClock clock;
  ClockedToneOutput output(clock);
  int heard = 0;
  output.setHandOverListener([&](const Tone&) { ++heard; });
  for (int i = 0; i < 40; ++i) {
    output.handOver({1000, 1});
  }
  EXPECT_EQ(heard, 40);
}

}  // namespace
}  // namespace quotaman
