/*
 * Stands in for sound hardware and for time, so that tests decide when samples are asked for and
 * when the clock moves. A test starts a device with a feed, then pulls buffers through it on its
 * own thread, and what the feed wrote collects in `heard_`. Atomic counters let other threads
 * watch progress, while one mutex guards the hanging open and another keeps asking and closing
 * apart.
 */
#include "sound_fakes.h"

#include <chrono>
#include <thread>

namespace quotaman::testing {

void FakeToneClock::sleepUntil(std::int64_t cycle) {
  std::int64_t now = now_.load();
  // A failed exchange reloads `now`, so time never runs backwards: sleeping until 100 at 250
  // leaves 250.
  while (now < cycle && !now_.compare_exchange_weak(now, cycle)) {
  }
  sleeps_.fetch_add(1);
  std::lock_guard lock(mutex_);
  deadlines_.push_back(cycle);
}

std::vector<std::int64_t> FakeToneClock::sleepDeadlines() const {
  std::lock_guard lock(mutex_);
  return deadlines_;
}

FakeSoundDevice::FakeSoundDevice(Opening opening, SoundFormat format)
    : opening_(opening), format_(format) {}

std::optional<SoundFormat> FakeSoundDevice::open() {
  opens_.fetch_add(1);
  std::optional<SoundFormat> opened;
  switch (opening_) {
    case Opening::Opens:
      opened = format_;
      break;
    case Opening::Fails:
      break;
    case Opening::Hangs: {
      std::unique_lock lock(mutex_);
      // The flag makes a release that comes before the wait count too.
      released_.wait(lock, [&] { return openReleased_; });
      break;
    }
  }
  opensReturned_.fetch_add(1);
  return opened;
}

void FakeSoundDevice::start(SpeakerFeed& feed) {
  feed_.store(&feed);
}

void FakeSoundDevice::close() {
  std::lock_guard lock(askMutex_);
  feed_.store(nullptr);
  closes_.fetch_add(1);
}

void FakeSoundDevice::releaseOpen() {
  {
    std::lock_guard lock(mutex_);
    openReleased_ = true;
  }
  released_.notify_all();
}

bool FakeSoundDevice::askOnce() {
  std::lock_guard lock(askMutex_);
  SpeakerFeed* feed = feed_.load();
  if (feed == nullptr) {
    return false;
  }
  std::vector<std::int16_t> buffer(
      static_cast<std::size_t>(format_.bufferFrames * format_.channels));
  // `askMutex_` is held here, so anything fill() calls on this thread must not close the device:
  // it would deadlock.
  feed->fill(buffer);
  heard_.insert(heard_.end(), buffer.begin(), buffer.end());
  return true;
}

bool FakeSoundDevice::askInRealTime(FakeToneClock& clock) {
  if (!askOnce()) {
    return false;
  }
  // Multiplying first keeps the fraction: 480 frames at 48000 Hz give a hundredth of a second.
  clock.advance(std::int64_t{format_.bufferFrames} * timerClockCyclesPerSecond /
                format_.sampleRateHz);
  return true;
}

void connectKeeper(ClockedToneOutput& tones, DeviceKeeper& keeper) {
  // Captured by reference, the keeper must outlive every call to these listeners.
  tones.setHandOverListener([&keeper](const Tone&) { keeper.tonesHandedOver(); });
  tones.setDrainListener([&keeper] { keeper.tonesDrained(); });
}

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

}  // namespace quotaman::testing
