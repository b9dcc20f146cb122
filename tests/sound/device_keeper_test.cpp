// The keeper's thread with test devices and a clock that never sleeps: the
// device is opened for tones and closed once they have played, and a device
// that stops taking samples, that does not open or that never finishes
// opening leaves the tones their time and the program its way out; and a
// signal meant for the program never lands on the keeper's thread.
#include "sound/device_keeper.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "sound/speaker_feed.h"
#include "sound_fakes.h"

namespace quotaman {
namespace {

using testing::eventually;
using testing::FakeSoundDevice;
using testing::FakeToneClock;

constexpr std::int64_t unit = timerCyclesPerUnit;

struct KeeperRig {
  FakeToneClock clock;
  std::shared_ptr<ClockedToneOutput> tones = std::make_shared<ClockedToneOutput>(clock);
  FakeSoundDevice* device = nullptr;  // the keeper's
  std::unique_ptr<DeviceKeeper> keeper;

  explicit KeeperRig(FakeSoundDevice::Opening opening = FakeSoundDevice::Opening::Opens) {
    auto owned = std::make_unique<FakeSoundDevice>(opening);
    device = owned.get();
    keeper = std::make_unique<DeviceKeeper>(tones, std::move(owned));
    testing::connectKeeper(*tones, *keeper);
  }
  void beeps() {
    tones->handOver({1492, 144});
    tones->handOver({1492, 144});
  }
  // Asks as `ask` does while the device is open (a bounded number of times).
  template <typename Ask>
  void askWhileOpen(Ask ask) {
    for (int i = 0; i < 5000 && device->started(); ++i) {
      ask();
    }
  }
};

TEST(DeviceKeeper, OpensTheDeviceForTonesAndClosesItOnceTheyHavePlayed) {
  struct Case {
    const char* name;
    bool instant;  // takes samples as fast as it is given them
  };
  const Case cases[] = {{"a device that plays in real time", false},
                        {"a device that takes samples instantly", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperRig rig;
    EXPECT_EQ(rig.keeper->stage(), DeviceKeeper::Stage::Waiting);
    EXPECT_EQ(rig.device->opens(), 0) << "opened before any tone";

    rig.beeps();
    ASSERT_TRUE(eventually([&] { return rig.device->started(); }));
    const auto ask = [&] {
      return c.instant ? rig.device->askOnce() : rig.device->askInRealTime(rig.clock);
    };
    rig.askWhileOpen(ask);
    ASSERT_TRUE(eventually([&] { return rig.keeper->stage() == DeviceKeeper::Stage::Waiting; }));
    EXPECT_EQ(rig.device->closes(), 1);
    // The beeps were heard in full, 0.494 s after the delay, before it closed.
    EXPECT_GE(rig.clock.now(), 288 * unit + speakerDelayCycles - speakerLeadCycles);

    // The program waits at a prompt for 10 s: nothing asks, nothing wakes.
    const int wakeUps = rig.keeper->wakeUps();
    rig.clock.advance(10 * timerClockCyclesPerSecond);
    EXPECT_FALSE(ask()) << "the device still takes samples";
    EXPECT_EQ(rig.keeper->wakeUps(), wakeUps);

    // The next tones open it again.
    rig.tones->handOver({2000, 16});
    ASSERT_TRUE(eventually([&] { return rig.device->started(); }));
    EXPECT_EQ(rig.device->opens(), 2);
    rig.askWhileOpen(ask);
    ASSERT_TRUE(eventually([&] { return rig.keeper->stage() == DeviceKeeper::Stage::Waiting; }));
    EXPECT_EQ(rig.device->closes(), 2);
  }
}

// A device stuck in a write to a pipe that nobody reads: the program hands
// over the scan's burst on its own clock, the keeper drops the device, and
// the normal end waits for the tones alone.
TEST(DeviceKeeper, ADeviceThatStopsTakingSamplesIsDroppedWhileTheTonesKeepTheirTime) {
  KeeperRig rig;
  rig.beeps();
  ASSERT_TRUE(eventually([&] { return rig.device->started(); }));
  for (int i = 0; i < 3; ++i) {
    rig.device->askInRealTime(rig.clock);
  }
  const std::int64_t burstStart = rig.clock.now();
  for (int i = 0; i < 80; ++i) {
    rig.tones->handOver({600 + i, 16});
  }
  ASSERT_TRUE(eventually([&] { return rig.keeper->stage() == DeviceKeeper::Stage::Finished; }));
  EXPECT_EQ(rig.device->closes(), 1);
  rig.tones->drain();
  // Queued behind the beeps, which began at 0: 288 + 80 x 16 units.
  EXPECT_EQ(rig.clock.now(), (288 + 80 * 16) * unit);
  EXPECT_GT(rig.clock.now(), burstStart);

  rig.tones->handOver({1000, 16});  // no device again this run
  EXPECT_EQ(rig.device->opens(), 1);
}

TEST(DeviceKeeper, ADeviceThatDoesNotOpenLeavesTheTonesSilentOnTime) {
  KeeperRig rig(FakeSoundDevice::Opening::Fails);
  rig.beeps();
  ASSERT_TRUE(eventually([&] { return rig.keeper->stage() == DeviceKeeper::Stage::Finished; }));
  rig.tones->handOver({1000, 16});
  rig.tones->drain();
  EXPECT_EQ(rig.clock.now(), (288 + 16) * unit) << "no play-out without a device";
  EXPECT_EQ(rig.device->opens(), 1) << "tried again";
}

// A sound server that accepts the connection and never answers keeps the
// keeper in the device's open for good: the program neither waits for it
// while it runs nor at its end.
TEST(DeviceKeeper, AnOpenThatNeverReturnsHoldsUpNothing) {
  auto clock = std::make_unique<FakeToneClock>();
  FakeToneClock& fakeClock = *clock;
  const auto tones = std::make_shared<ClockedToneOutput>(std::move(clock));
  const auto shared = std::make_shared<FakeSoundDevice>(FakeSoundDevice::Opening::Hangs);
  FakeSoundDevice& device = *shared;
  auto keeper =
      std::make_unique<DeviceKeeper>(tones, std::make_unique<testing::SharedSoundDevice>(shared));
  testing::connectKeeper(*tones, *keeper);

  tones->handOver({1492, 144});
  tones->handOver({1492, 144});
  ASSERT_TRUE(eventually([&] { return keeper->stage() == DeviceKeeper::Stage::Opening; }));
  tones->drain();
  EXPECT_EQ(fakeClock.now(), 288 * unit + speakerDelayCycles);

  const auto before = std::chrono::steady_clock::now();
  keeper.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200))
      << "the end waited for the open";
  EXPECT_EQ(device.opensReturned(), 0);
  // The open gives up at last; the thread left behind ends on its own.
  device.releaseOpen();
  EXPECT_TRUE(eventually([&] { return device.opensReturned() == 1; }));
}

// The signals that end the program go to the program's thread, which holds
// them back while a report file is put in place: the keeper's thread (and
// the sound library's threads started from it) must block them all, and
// the thread that made the keeper must keep its own mask.
TEST(DeviceKeeper, ItsThreadTakesNoSignalMeantForTheProgram) {
  class MaskRecordingDevice : public SoundDevice {
   public:
    std::optional<SoundFormat> open() override {
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      int held = 0;
      for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM}) {
        held += sigismember(&mask, signal) == 1 ? 1 : 0;
      }
      // heldSignals last: the test reads faultHeld once it is set.
      faultHeld = sigismember(&mask, SIGSEGV) == 1;
      heldSignals = held;
      return std::nullopt;
    }
    void start(SpeakerFeed&) override {}
    void close() override {}
    std::atomic<int> heldSignals{-1};
    std::atomic<bool> faultHeld{true};
  };

  FakeToneClock clock;
  auto tones = std::make_shared<ClockedToneOutput>(clock);
  auto owned = std::make_unique<MaskRecordingDevice>();
  MaskRecordingDevice& device = *owned;
  DeviceKeeper keeper(tones, std::move(owned));
  testing::connectKeeper(*tones, keeper);

  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_NE(sigismember(&mine, SIGTERM), 1) << "the making thread's mask was left changed";

  tones->handOver({1492, 144});
  ASSERT_TRUE(eventually([&] { return device.heldSignals >= 0; }));
  EXPECT_EQ(device.heldSignals, 7) << "a signal for the program can land on the keeper's thread";
  EXPECT_FALSE(device.faultHeld) << "a fault in the keeper's thread must still end the program";
}

}  // namespace
}  // namespace quotaman
