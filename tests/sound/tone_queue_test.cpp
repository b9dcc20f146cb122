#include "sound/tone_queue.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace quotaman {
namespace {

// One unit, 1/32 of the 18.2 Hz clock tick, is 65536 / 32 = 2048 cycles of
// the 1193182 Hz timer clock.
constexpr std::int64_t unit = 2048;

// Adjacent stretches of one divider joined, so that a timeline reads the
// same however finely it was played.
void appendJoined(std::vector<ToneStretch>& timeline, ToneStretch stretch) {
  if (!timeline.empty() && timeline.back().divider == stretch.divider) {
    timeline.back().cycles += stretch.cycles;
  } else {
    timeline.push_back(stretch);
  }
}

std::vector<ToneStretch> playFor(ToneQueue& queue, std::int64_t totalCycles, std::int64_t step) {
  std::vector<ToneStretch> timeline;
  for (std::int64_t played = 0; played < totalCycles;) {
    const ToneStretch stretch = queue.advance(std::min(step, totalCycles - played));
    EXPECT_GT(stretch.cycles, 0);
    played += stretch.cycles;
    appendJoined(timeline, stretch);
  }
  return timeline;
}

void handOverAll(ToneQueue& queue, const std::vector<Tone>& tones) {
  for (const Tone& tone : tones) {
    queue.handOver(tone);
  }
}

TEST(ToneQueue, TonesPlayInOrderBackToBackThenTheSpeakerFallsSilent) {
  const std::vector<Tone> melody{{1000, 2}, {2000, 1}, {1000, 3}};
  const std::vector<ToneStretch> melodyTimeline{
      {1000, 2 * unit}, {2000, unit}, {1000, 3 * unit}, {0, 5000}};
  const std::vector<Tone> twoBeeps{{1492, 144}, {1492, 144}};
  // Two beeps in a row sound as one tone of twice the length.
  const std::vector<ToneStretch> twoBeepsTimeline{{1492, 2 * 144 * unit}, {0, 5000}};
  struct Case {
    const char* name;
    const std::vector<Tone>& tones;
    std::int64_t step;  // cycles asked for per advance
    const std::vector<ToneStretch>& expected;
  };
  const Case cases[] = {
      {"steps smaller than a unit", melody, 1000, melodyTimeline},
      {"steps of exactly one unit", melody, unit, melodyTimeline},
      {"steps of single cycles", melody, 1, melodyTimeline},
      {"one step for everything", melody, 1'000'000, melodyTimeline},
      {"two beeps in a row", twoBeeps, 7777, twoBeepsTimeline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToneQueue queue;
    handOverAll(queue, c.tones);
    std::int64_t total = 0;
    for (const ToneStretch& s : c.expected) {
      total += s.cycles;
    }
    EXPECT_EQ(playFor(queue, total, c.step), c.expected);
    EXPECT_EQ(queue.playing(), std::nullopt);
  }
}

TEST(ToneQueue, PlayingTellsTheToneAndWhatIsLeftOfIt) {
  ToneQueue queue;
  EXPECT_EQ(queue.playing(), std::nullopt);
  queue.handOver({1000, 2});
  queue.handOver({2000, 1});
  EXPECT_EQ(queue.playing(), (ToneStretch{1000, 2 * unit}));
  EXPECT_EQ(queue.advance(unit + 5), (ToneStretch{1000, unit + 5}));
  EXPECT_EQ(queue.playing(), (ToneStretch{1000, unit - 5}));
  // Asked for more than is left, the advance stops where the tone ends.
  EXPECT_EQ(queue.advance(10 * unit), (ToneStretch{1000, unit - 5}));
  EXPECT_EQ(queue.playing(), (ToneStretch{2000, unit}));
}

TEST(ToneQueue, AHandOverWithThirtyTwoWaitingWaitsForThePlayingToneToEnd) {
  ToneQueue queue;
  // The first tone starts at once and does not count: 33 go in without a wait.
  for (int i = 0; i < 33; ++i) {
    queue.handOver({100 + i, 2});
  }
  EXPECT_EQ(queue.waitingCount(), 32);
  EXPECT_EQ(queue.blockedProducers(), 0);

  std::latch handedOver(1);
  std::thread producer([&] {
    queue.handOver({999, 1});
    handedOver.count_down();
  });
  while (queue.blockedProducers() == 0) {
    std::this_thread::yield();
  }
  queue.advance(unit);  // half the playing tone
  EXPECT_FALSE(handedOver.try_wait()) << "got a place before the playing tone ended";
  EXPECT_EQ(queue.waitingCount(), 32);
  queue.advance(unit);  // its end
  handedOver.wait();
  producer.join();
  EXPECT_EQ(queue.waitingCount(), 32);

  // 31 more tones of the first lot, then the late one, in order.
  std::vector<int> order;
  while (const auto tone = queue.playing()) {
    order.push_back(tone->divider);
    queue.advance(tone->cycles);
  }
  ASSERT_EQ(order.size(), 33u);
  EXPECT_EQ(order.front(), 101);
  EXPECT_EQ(order[31], 132);
  EXPECT_EQ(order.back(), 999);
}

TEST(ToneQueue, DrainWaitsUntilTheLastToneHasPlayed) {
  ToneQueue queue;
  queue.drain();  // nothing queued: returns at once

  handOverAll(queue, {{1000, 1}, {2000, 1}, {3000, 1}});
  std::latch drained(1);
  std::thread program([&] {
    queue.drain();
    drained.count_down();
  });
  while (queue.blockedProducers() == 0) {
    std::this_thread::yield();
  }
  queue.advance(unit);
  queue.advance(unit);
  queue.advance(unit - 1);
  EXPECT_FALSE(drained.try_wait()) << "drain returned with a tone still playing";
  queue.advance(1);
  drained.wait();
  program.join();
  EXPECT_EQ(queue.playing(), std::nullopt);
}

TEST(ToneQueue, CloseReleasesTheWaitingProducerAndThePlayer) {
  ToneQueue queue;
  for (int i = 0; i < 33; ++i) {
    queue.handOver({100, 1});
  }
  std::thread producer([&] { queue.handOver({999, 1}); });
  while (queue.blockedProducers() == 0) {
    std::this_thread::yield();
  }
  queue.close();
  producer.join();
  EXPECT_EQ(queue.waitingCount(), 32) << "a tone was queued after the close";
  EXPECT_FALSE(queue.waitForTone());
  queue.drain();  // returns at once after the close
}

// ---- Sample by sample ----------------------------------------------------------

TEST(ToneSampler, SamplesFollowTheTimerClockHoweverTheyAreAskedFor) {
  // Sample k plays what sounds at k / rate seconds = k * 1193182 / rate
  // cycles. Tone A covers cycles [0, 2048), so at 48 kHz samples 0 to 82
  // (82.39 is where it ends); B covers [2048, 4096), samples 83 to 164.
  // Two beeps last 589824 cycles, 23727.77 samples: samples 0 to 23727.
  struct Case {
    const char* name;
    std::vector<Tone> tones;
    int sampleRateHz;
    int maxSamples;  // per call, as an audio callback's buffer
    std::vector<ToneSampler::Run> expected;
  };
  const std::vector<Tone> twoTones{{1000, 1}, {2000, 1}};
  const std::vector<Tone> twoBeeps{{1492, 144}, {1492, 144}};
  const std::vector<Tone> lateEnd{{1000, 13}, {2000, 1}};  // A ends at 13 x 2048 cycles
  const std::vector<ToneSampler::Run> lateEndRuns{{1000, 985}, {2000, 75}, {0, 40}};
  const Case cases[] = {
      {"two tones, one sample at a time", twoTones, 48000, 1, {{1000, 83}, {2000, 82}, {0, 35}}},
      {"two tones, in one buffer", twoTones, 48000, 200, {{1000, 83}, {2000, 82}, {0, 35}}},
      {"two tones at 44.1 kHz", twoTones, 44100, 64, {{1000, 76}, {2000, 76}, {0, 48}}},
      {"two beeps in 512-sample buffers", twoBeeps, 48000, 512, {{1492, 23728}, {0, 272}}},
      {"two beeps in odd buffers", twoBeeps, 48000, 441, {{1492, 23728}, {0, 272}}},
      // At 44.1 kHz sample 984 starts at 26623.38 cycles, 0.62 before A ends.
      {"A ends just after a sample starts, one at a time", lateEnd, 44100, 1, lateEndRuns},
      {"A ends just after a sample starts, in buffers", lateEnd, 44100, 328, lateEndRuns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToneQueue queue;
    handOverAll(queue, c.tones);
    ToneSampler sampler(queue, c.sampleRateHz);
    int total = 0;
    for (const auto& run : c.expected) {
      total += run.samples;
    }
    std::vector<ToneSampler::Run> runs;
    for (int done = 0; done < total;) {
      const int ask = std::min(c.maxSamples, total - done);
      const ToneSampler::Run run = sampler.next(ask);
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
