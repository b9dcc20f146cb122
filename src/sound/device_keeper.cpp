#include "sound/device_keeper.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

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
  Stage stage = Stage::waiting;
  int opens = 0;
  int wakeUps = 0;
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
  thread_ = std::thread([shared = shared_] { keep(*shared); });
  Shared& s = *shared_;
  s.tones->setPlayOutCycles(speakerDelayCycles);
  // The normal end: the last tones have sounded; the device closes soon
  // after (it may hold standard error meanwhile), and a device that does
  // not close in time gives it back all the same.
  s.tones->setDrainListener([&s] {
    {
      std::unique_lock lock(s.mutex);
      s.changed.wait_for(lock, endWaitLimit, [&] {
        return s.stage == Stage::waiting || s.stage == Stage::finished || s.stage == Stage::opening;
      });
    }
    s.device->giveBackStandardError();
  });
  s.tones->setHandOverListener([&s] {
    {
      std::lock_guard lock(s.mutex);
      ++s.handOvers;
    }
    s.changed.notify_all();
  });
}

DeviceKeeper::~DeviceKeeper() {
  Shared& s = *shared_;
  s.tones->setHandOverListener(nullptr);
  s.tones->setDrainListener(nullptr);
  std::unique_lock lock(s.mutex);
  s.stopping = true;
  s.changed.notify_all();
  s.changed.wait_for(lock, endWaitLimit, [&] {
    return s.stage == Stage::finished || s.stage == Stage::opening || s.stage == Stage::dropping;
  });
  const bool finished = s.stage == Stage::finished;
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

void DeviceKeeper::keep(Shared& s) {
  ClockedToneOutput& tones = *s.tones;
  ToneClock& clock = tones.clock();
  std::unique_lock lock(s.mutex);
  const auto finish = [&] {
    tones.setPlayOutCycles(0);  // nothing plays behind the clock any more
    s.stage = Stage::finished;
    s.changed.notify_all();
  };
  try {
    int seen = 0;
    // How far the last device got: the tones up to there have sounded.
    std::int64_t covered = 0;
    for (;;) {
      s.changed.wait(lock, [&] { return s.stopping || s.handOvers != seen; });
      ++s.wakeUps;
      if (s.stopping) {
        break;
      }
      seen = s.handOvers;
      // Tones that are over by now, as the device would play them, need
      // no device.
      const std::int64_t lastEnd =
          tones.withSchedule([](const ToneSchedule& schedule) { return schedule.end(); });
      if (lastEnd <= std::max(covered, clock.now() - speakerDelayCycles)) {
        continue;
      }

      s.stage = Stage::opening;
      ++s.opens;
      lock.unlock();
      const std::optional<SoundFormat> format = s.device->open();
      lock.lock();
      if (!format) {
        break;  // not tried again: a second try would most likely hang or fail the same way
      }
      if (!s.stopping) {
        try {
          s.feed = std::make_unique<SpeakerFeed>(tones, *format, [&s] {
            {
              std::lock_guard feedLock(s.mutex);
              s.feedChanged = true;
            }
            s.changed.notify_all();
          });
        } catch (const std::bad_alloc&) {
        }
      }
      if (!s.feed) {
        // The program ends meanwhile, or there is no memory for the feed:
        // the device never started.
        s.stage = Stage::closing;
        lock.unlock();
        s.device->close();
        lock.lock();
        break;
      }
      s.stage = Stage::playing;
      lock.unlock();
      s.device->start(*s.feed);
      lock.lock();

      // Played out, or dropped. Every tone handed over meanwhile is looked
      // at for a device that stopped asking (it will not say so itself).
      bool dropped = false;
      bool stopNoted = false;
      int seenPlaying = s.handOvers;
      for (;;) {
        if (s.feed->state() == SpeakerFeed::State::dropped || s.feed->fallenBehind(clock.now())) {
          dropped = true;
          break;
        }
        if (s.feed->state() == SpeakerFeed::State::playedOut) {
          break;
        }
        s.changed.wait(lock, [&] {
          return s.feedChanged || s.handOvers != seenPlaying || (s.stopping && !stopNoted);
        });
        ++s.wakeUps;
        s.feedChanged = false;
        seenPlaying = s.handOvers;
        stopNoted = s.stopping;
      }

      s.stage = dropped ? Stage::dropping : Stage::closing;
      s.changed.notify_all();
      lock.unlock();
      s.device->close();  // a stuck device keeps this thread here for good
      lock.lock();
      covered = s.feed->nextCycle();
      s.feed.reset();
      if (dropped) {
        break;
      }
      s.stage = Stage::waiting;
      s.changed.notify_all();
      if (s.stopping) {
        break;
      }
    }
  } catch (const std::exception&) {
    // No memory or no thread for the sound library: silent from here on.
    if (!lock.owns_lock()) {
      lock.lock();
    }
  }
  finish();
}

}  // namespace quotaman
