#include "sound/device_keeper.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "posix/posix_ending_signals.h"
#include "sound/speaker_feed.h"

namespace quotaman {

struct DeviceKeeper::Shared {
  std::shared_ptr<ClockedToneOutput> tones;
  std::unique_ptr<SoundDevice> device;
  std::unique_ptr<SpeakerFeed> feed;  // while the device is open

  mutable std::mutex mutex;
  std::condition_variable changed;
  int handOvers = 0;  // tones handed over so far
  bool feedChanged = false;
  bool stopping = false;
  Stage stage = Stage::Waiting;
  int opens = 0;
  int wakeUps = 0;
  // The keeper's own: the hand-overs it has looked at, and how far the
  // last device got (the tones up to there have sounded).
  int seen = 0;
  std::int64_t covered = 0;

  bool waitForTones(std::unique_lock<std::mutex>& lock);
  bool openAndStart(std::unique_lock<std::mutex>& lock);
  bool playUntilDone(std::unique_lock<std::mutex>& lock);
  void close(std::unique_lock<std::mutex>& lock, bool dropped);
};

namespace {

// How long the program's end waits for the last tones to sound out on a
// device that plays on, and for the device to close.
constexpr std::chrono::milliseconds endWaitLimit{speakerGraceCycles * 1000 /
                                                 timerClockCyclesPerSecond};

}  // namespace

DeviceKeeper::DeviceKeeper(std::shared_ptr<ClockedToneOutput> tones,
                           std::unique_ptr<SoundDevice> device)
    : shared_(std::make_shared<Shared>()) {
  shared_->tones = std::move(tones);
  shared_->device = std::move(device);
  // The thread holds the state too: left behind stuck in the sound library,
  // it keeps what the library's callbacks may still reach.
  {
    // The thread keeps the mask it starts with: no signal meant for the
    // program lands on it, or on the sound library's threads it starts.
    const EndingSignalsHeld held;
    thread_ = std::thread([shared = shared_] { keep(*shared); });
  }
  shared_->tones->setPlayOutCycles(speakerDelayCycles);
}

void DeviceKeeper::tonesHandedOver() {
  Shared& s = *shared_;
  {
    std::lock_guard lock(s.mutex);
    ++s.handOvers;
  }
  s.changed.notify_all();
}

// The last tones have sounded; the device closes soon after (it may hold
// standard error meanwhile), and a device that does not close in time
// gives it back all the same.
void DeviceKeeper::tonesDrained() {
  Shared& s = *shared_;
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait_for(lock, endWaitLimit, [&] {
      return s.stage == Stage::Waiting || s.stage == Stage::Finished || s.stage == Stage::Opening;
    });
  }
  s.device->giveBackStandardError();
}

DeviceKeeper::~DeviceKeeper() {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  s.stopping = true;
  s.changed.notify_all();
  s.changed.wait_for(lock, endWaitLimit, [&] {
    return s.stage == Stage::Finished || s.stage == Stage::Opening || s.stage == Stage::Dropping;
  });
  const bool finished = s.stage == Stage::Finished;
  lock.unlock();
  // The program may have a last line to write; a device left behind must
  // not have standard error.
  s.device->giveBackStandardError();
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

DeviceKeeper::Stage DeviceKeeper::stage() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->stage;
}

int DeviceKeeper::opens() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->opens;
}

int DeviceKeeper::wakeUps() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->wakeUps;
}

// ---- The keeper's thread, step by step ------------------------------------------
// Each step is called and returns with the lock held; it lets go of it
// while it is in the device.

// Waits for a tone that a device would still sound; false once the program
// ends.
bool DeviceKeeper::Shared::waitForTones(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    changed.wait(lock, [&] { return stopping || handOvers != seen; });
    ++wakeUps;
    if (stopping) {
      return false;
    }
    seen = handOvers;
    // Tones that are over by now, as the device would play them, need no
    // device.
    const std::int64_t lastEnd =
        tones->withSchedule([](const ToneSchedule& schedule) { return schedule.end(); });
    if (lastEnd > std::max(covered, tones->clock().now() - speakerDelayCycles)) {
      return true;
    }
  }
}

// Opens the device and starts feeding it; false when it does not open, or
// opens too late or without memory for the feed (then it is closed again).
// A device that does not open is not tried again: a second try would most
// likely hang or fail the same way.
bool DeviceKeeper::Shared::openAndStart(std::unique_lock<std::mutex>& lock) {
  stage = Stage::Opening;
  ++opens;
  lock.unlock();
  const std::optional<SoundFormat> format = device->open();
  lock.lock();
  if (!format) {
    return false;
  }
  if (!stopping) {
    try {
      feed = std::make_unique<SpeakerFeed>(*tones, *format, [this] {
        {
          std::lock_guard feedLock(mutex);
          feedChanged = true;
        }
        changed.notify_all();
      });
    } catch (const std::bad_alloc&) {
    }
  }
  if (!feed) {
    stage = Stage::Closing;
    lock.unlock();
    device->close();
    lock.lock();
    return false;
  }
  stage = Stage::Playing;
  lock.unlock();
  device->start(*feed);
  lock.lock();
  return true;
}

// Until the tones have played out or the device has fallen behind; true
// when it has. Every tone handed over meanwhile is looked at for a device
// that stopped asking (it will not say so itself).
bool DeviceKeeper::Shared::playUntilDone(std::unique_lock<std::mutex>& lock) {
  ToneClock& clock = tones->clock();
  bool stopNoted = false;
  int seenPlaying = handOvers;
  for (;;) {
    if (feed->state() == SpeakerFeed::State::Dropped || feed->fallenBehind(clock.now())) {
      return true;
    }
    if (feed->state() == SpeakerFeed::State::PlayedOut) {
      return false;
    }
    changed.wait(
        lock, [&] { return feedChanged || handOvers != seenPlaying || (stopping && !stopNoted); });
    ++wakeUps;
    feedChanged = false;
    seenPlaying = handOvers;
    stopNoted = stopping;
  }
}

// Closes the device; the tones up to where it got have sounded.
void DeviceKeeper::Shared::close(std::unique_lock<std::mutex>& lock, bool dropped) {
  stage = dropped ? Stage::Dropping : Stage::Closing;
  changed.notify_all();
  lock.unlock();
  device->close();  // a stuck device keeps this thread here for good
  lock.lock();
  covered = feed->nextCycle();
  feed.reset();
  if (!dropped) {
    stage = Stage::Waiting;
    changed.notify_all();
  }
}

void DeviceKeeper::keep(Shared& s) {
  std::unique_lock lock(s.mutex);
  try {
    while (s.waitForTones(lock) && s.openAndStart(lock)) {
      const bool dropped = s.playUntilDone(lock);
      s.close(lock, dropped);
      if (dropped || s.stopping) {
        break;
      }
    }
  } catch (const std::exception&) {
    // No memory or no thread for the sound library: silent from here on.
    if (!lock.owns_lock()) {
      lock.lock();
    }
  }
  s.tones->setPlayOutCycles(0);  // nothing plays behind the clock any more
  s.stage = Stage::Finished;
  s.changed.notify_all();
}

}  // namespace quotaman
