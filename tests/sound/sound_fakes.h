// Test devices for the sound: a tone clock that only counts, and sound
// devices that play in real time, take samples as fast as they are given,
// stop taking them, fail to open or never finish opening. None sleeps: the
// devices are fed from the test's own thread, and the clock moves only when
// someone sleeps on it or the test moves it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sound/device_keeper.h"
#include "sound/speaker_feed.h"
#include "sound/tone_schedule.h"

namespace quotaman::testing {

// One millisecond in timer cycles, rounded down.
inline constexpr std::int64_t cyclesPerMs = timerClockCyclesPerSecond / 1000;

class FakeToneClock : public ToneClock {
 public:
  std::int64_t now() override { return now_.load(); }
  // Time passes at once up to `cycle`; the sleep is noted.
  void sleepUntil(std::int64_t cycle) override;
  // The program or the device working: time passes.
  void advance(std::int64_t cycles) { now_.fetch_add(cycles); }

  int sleeps() const { return sleeps_.load(); }
  std::vector<std::int64_t> sleepDeadlines() const;

 private:
  std::atomic<std::int64_t> now_{0};
  std::atomic<int> sleeps_{0};
  mutable std::mutex mutex_;
  std::vector<std::int64_t> deadlines_;
};

// A device under the test's control. open() answers as told; start() hands
// over the feed, which the test then fills as the device would ask.
class FakeSoundDevice : public SoundDevice {
 public:
  enum class Opening { Opens, Fails, Hangs };
  explicit FakeSoundDevice(Opening opening = Opening::Opens,
                           SoundFormat format = SoundFormat{48000, 1, 480});

  std::optional<SoundFormat> open() override;
  void start(SpeakerFeed& feed) override;
  void close() override;

  // Lets an open that hangs return (failing), so its thread can end.
  void releaseOpen();

  // ---- The device asking, from the test's thread ----------------------------
  // One buffer, as the device asks for it; the samples are kept. False when
  // the device is not started.
  bool askOnce();
  // A device that plays in real time: one buffer, then the clock moves on by
  // the buffer's length.
  bool askInRealTime(FakeToneClock& clock);

  // ---- Looking on -----------------------------------------------------------
  int opens() const { return opens_.load(); }
  int opensReturned() const { return opensReturned_.load(); }
  int closes() const { return closes_.load(); }
  bool started() const { return feed_.load() != nullptr; }
  SpeakerFeed* feed() const { return feed_.load(); }
  const std::vector<std::int16_t>& heard() const { return heard_; }
  SoundFormat format() const { return format_; }

 private:
  Opening opening_;
  SoundFormat format_;
  std::atomic<SpeakerFeed*> feed_{nullptr};
  std::atomic<int> opens_{0};
  std::atomic<int> opensReturned_{0};
  std::atomic<int> closes_{0};
  std::mutex mutex_;
  std::mutex askMutex_;  // a close waits for an ask under way, as a pump's does
  std::condition_variable released_;
  bool openReleased_ = false;
  std::vector<std::int16_t> heard_;  // every sample the device was given
};

// A device handed to a keeper that the test keeps hold of as well, for a
// keeper thread that may outlive the keeper.
class SharedSoundDevice : public SoundDevice {
 public:
  explicit SharedSoundDevice(std::shared_ptr<FakeSoundDevice> device)
      : device_(std::move(device)) {}
  std::optional<SoundFormat> open() override { return device_->open(); }
  void start(SpeakerFeed& feed) override { device_->start(feed); }
  void close() override { device_->close(); }

 private:
  std::shared_ptr<FakeSoundDevice> device_;
};

// The tones' listeners hooked to the keeper, as the program hooks them.
void connectKeeper(ClockedToneOutput& tones, DeviceKeeper& keeper);

// Waits (yielding, never sleeping) until `done` holds; false after a few
// seconds, so that a test fails rather than hangs.
bool eventually(const std::function<bool()>& done);

}  // namespace quotaman::testing
