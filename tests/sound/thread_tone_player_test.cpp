#include "sound/thread_tone_player.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace quotaman {
namespace {

// What the player made the speaker do; 0 stands for silence.
class RecordingSpeaker : public Speaker {
 public:
  void start(int divider) override {
    std::lock_guard lock(mutex_);
    events_.push_back(divider);
  }
  void silence() override {
    std::lock_guard lock(mutex_);
    events_.push_back(0);
  }
  std::vector<int> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> events_;
};

std::vector<int> startsIn(const std::vector<int>& events) {
  std::vector<int> starts;
  for (int event : events) {
    if (event != 0) {
      starts.push_back(event);
    }
  }
  return starts;
}

// Real time, so only the order is checked: three tones of one unit, about
// 1.7 ms each.
TEST(TimedToneOutput, PlaysTheTonesInOrderAndIsSilentWhenDrained) {
  RecordingSpeaker speaker;
  {
    TimedToneOutput output(speaker);
    output.handOver({1000, 1});
    output.handOver({2000, 1});
    output.handOver({3000, 1});
    output.drain();
    const std::vector<int> events = speaker.events();
    EXPECT_EQ(startsIn(events), (std::vector<int>{1000, 2000, 3000}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), 0) << "drain returned before the speaker fell silent";

    output.handOver({4000, 1});  // the player goes on after a drain
    output.drain();
    EXPECT_EQ(startsIn(speaker.events()), (std::vector<int>{1000, 2000, 3000, 4000}));
  }
}

TEST(TimedToneOutput, StopsAtOnceWhenDestroyedWithTonesStillQueued) {
  RecordingSpeaker speaker;
  {
    TimedToneOutput output(speaker);
    output.handOver({1000, 1'000'000});  // about half an hour
    output.handOver({2000, 1'000'000});
  }
  const std::vector<int> events = speaker.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), 0) << "the speaker was left sounding";
  EXPECT_LE(startsIn(events).size(), 1u);
}

TEST(TimedToneOutput, DrainWithNothingQueuedReturnsAtOnce) {
  TimedToneOutput output;  // the silent speaker of its own
  output.drain();
  output.handOver({1492, 1});
  output.drain();
}

}  // namespace
}  // namespace quotaman
