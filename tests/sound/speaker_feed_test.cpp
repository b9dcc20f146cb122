// What a sound device is fed, with devices that play in real time, take
// samples instantly, stop taking them or open late, all on a clock that
// never sleeps: the sound follows the clock whatever the device does.
#include "sound/speaker_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound_fakes.h"
#include "support/tone_analysis.h"

namespace quotaman {
namespace {

using testing::FakeSoundDevice;
using testing::FakeToneClock;

const std::vector<Tone> startUpBeeps{{1492, 144}, {1492, 144}};
constexpr int rateHz = 48000;

std::int64_t samplesOf(std::int64_t cycles) {
  return (cycles * rateHz + timerClockCyclesPerSecond - 1) / timerClockCyclesPerSecond;
}

// The beeps handed over at the clock's start and a device opened then.
struct FeedRig {
  FakeToneClock clock;
  ClockedToneOutput tones{clock};
  FakeSoundDevice device;
  int changes = 0;
  std::optional<SpeakerFeed> feed;

  explicit FeedRig(std::int64_t openAfter = 0) {
    for (const Tone& tone : startUpBeeps) {
      tones.handOver(tone);
    }
    clock.advance(openAfter);
    feed.emplace(tones, device.format(), [this] { ++changes; });
    device.start(*feed);
  }
  // The device asking as `ask` does until the feed says the tones have
  // played out (a bounded number of buffers).
  template <typename Ask>
  void askUntilPlayedOut(Ask ask) {
    for (int i = 0; i < 1000 && feed->state() == SpeakerFeed::State::Playing; ++i) {
      ask();
    }
  }
};

void expectBeepsHeard(const std::vector<std::int16_t>& heard, std::size_t firstSample,
                      double lengthSamples) {
  const std::vector<testing::SoundStretch> stretches = testing::soundStretches(heard);
  ASSERT_EQ(stretches.size(), 1u) << "a gap in the sound, or no sound";
  EXPECT_EQ(stretches[0].first, firstSample);
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), lengthSamples, 1.0);
  const std::vector<testing::MeasuredTone> whole = testing::measureTones(
      testing::zeroCrossings(heard), {{1492, 288}}, static_cast<double>(firstSample), rateHz);
  EXPECT_NEAR(whole[0].frequencyHz, 799.72, 0.05) << "1193182 / 1492 Hz";
  EXPECT_LT(whole[0].worstHalfPeriodErrorSamples, 0.5) << "the wave breaks";
}

TEST(SpeakerFeed, ADeviceThatAsksInRealTimeHearsTheTonesBehindTheClock) {
  FeedRig rig;
  rig.askUntilPlayedOut([&] { rig.device.askInRealTime(rig.clock); });
  EXPECT_EQ(rig.feed->state(), SpeakerFeed::State::PlayedOut);
  EXPECT_EQ(rig.clock.sleeps(), 0) << "a device in time is never held back";
  // The delay first (60 ms, 2880 samples), then the beeps as one tone of
  // 0.494 s, then the two buffers of the play-out.
  expectBeepsHeard(rig.device.heard(), static_cast<std::size_t>(samplesOf(speakerDelayCycles)),
                   testing::scheduleSamples(startUpBeeps, rateHz));
  EXPECT_GE(rig.device.heard().size(),
            samplesOf(speakerDelayCycles + 288 * timerCyclesPerUnit) + 2 * 480);
  EXPECT_EQ(rig.changes, 1);
}

// ALSA's null device takes every buffer at once: the feed holds it to the
// clock, and it hears exactly what a device in real time hears.
TEST(SpeakerFeed, ADeviceThatTakesSamplesInstantlyIsHeldToTheClock) {
  FeedRig inTime;
  inTime.askUntilPlayedOut([&] { inTime.device.askInRealTime(inTime.clock); });
  FeedRig instant;
  instant.askUntilPlayedOut([&] { instant.device.askOnce(); });

  EXPECT_EQ(instant.feed->state(), SpeakerFeed::State::PlayedOut);
  EXPECT_EQ(instant.device.heard(), inTime.device.heard());
  // Held back to at most the lead (and a buffer) ahead of the clock: the
  // buffers took their own time, less the lead.
  const std::int64_t heardCycles =
      static_cast<std::int64_t>(instant.device.heard().size()) * timerClockCyclesPerSecond / rateHz;
  const std::int64_t bufferCycles = 480 * timerClockCyclesPerSecond / rateHz;
  EXPECT_GE(instant.clock.now(), heardCycles - speakerLeadCycles - 3 * bufferCycles);
  EXPECT_LE(instant.clock.now(), heardCycles);
  EXPECT_GT(instant.clock.sleeps(), 40) << "a sleep for every buffer past the lead";
}

// A device stuck in a write to a pipe that nobody reads stops asking.
TEST(SpeakerFeed, ADeviceThatStopsAskingIsDroppedAfterTheGrace) {
  struct Case {
    const char* name;
    std::int64_t stalledCycles;  // after three buffers in real time
    bool fallenBehind;
  };
  const std::int64_t bufferCycles = 480 * timerClockCyclesPerSecond / rateHz;
  const Case cases[] = {
      {"a short hiccup", speakerGraceCycles / 2, false},
      {"just within the grace", speakerGraceCycles - bufferCycles, false},
      {"beyond the grace", speakerGraceCycles + bufferCycles, true},
      {"stuck for good", 100 * timerClockCyclesPerSecond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedRig rig;
    for (int i = 0; i < 3; ++i) {
      rig.device.askInRealTime(rig.clock);
    }
    rig.clock.advance(c.stalledCycles);
    EXPECT_EQ(rig.feed->fallenBehind(rig.clock.now()), c.fallenBehind);
    // Coming back, the device gets silence from then on if it fell behind.
    const std::size_t before = rig.device.heard().size();
    rig.device.askOnce();
    EXPECT_EQ(rig.feed->state(),
              c.fallenBehind ? SpeakerFeed::State::Dropped : SpeakerFeed::State::Playing);
    EXPECT_EQ(rig.changes, c.fallenBehind ? 1 : 0);
    if (c.fallenBehind) {
      rig.tones.handOver({1000, 100});
      for (int i = 0; i < 20; ++i) {
        rig.device.askInRealTime(rig.clock);
      }
      const std::vector<std::int16_t>& heard = rig.device.heard();
      EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), 0),
                static_cast<std::ptrdiff_t>(heard.size() - before))
          << "a dropped device sounded";
    }
  }
}

// The device opens beside the run; what came before it, delay included, is
// not heard, and what follows is heard where the clock has it.
TEST(SpeakerFeed, ADeviceThatOpensLateMissesOnlyWhatCameBefore) {
  const std::int64_t late = 100 * testing::cyclesPerMs;
  FeedRig rig(late);
  rig.askUntilPlayedOut([&] { rig.device.askInRealTime(rig.clock); });
  // From its first sample it plays the schedule 60 ms behind the clock:
  // the beeps less their first 40 ms.
  const std::int64_t missed = late - speakerDelayCycles;
  expectBeepsHeard(rig.device.heard(), 0,
                   testing::scheduleSamples(startUpBeeps, rateHz) -
                       static_cast<double>(missed) * rateHz / timerClockCyclesPerSecond);
}

// The feed tells a device that had to be held back (it takes samples
// faster than they sound), and a drop (a device that will not play again)
// silences it once and for all.
TEST(SpeakerFeed, TellsADeviceThatWasHeldBackAndDropsItWhenTold) {
  struct Case {
    const char* name;
    bool instant;
  };
  const Case cases[] = {{"a device that asks in real time", false},
                        {"a device that takes samples instantly", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedRig rig;
    for (int i = 0; i < 20; ++i) {
      c.instant ? rig.device.askOnce() : rig.device.askInRealTime(rig.clock);
    }
    EXPECT_EQ(rig.feed->heldBack(), c.instant);
    rig.feed->drop();
    rig.feed->drop();
    EXPECT_EQ(rig.feed->state(), SpeakerFeed::State::Dropped);
    EXPECT_EQ(rig.changes, 1) << "told of the drop once";
    const std::size_t before = rig.device.heard().size();
    rig.device.askInRealTime(rig.clock);
    const std::vector<std::int16_t>& heard = rig.device.heard();
    EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end(), 0),
              static_cast<std::ptrdiff_t>(heard.size() - before))
        << "a dropped device sounded";
  }
}

}  // namespace
}  // namespace quotaman
