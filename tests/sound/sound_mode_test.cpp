// How the tones are heard in each session, and a whole run in each mode on
// a clock that never sleeps: the bell rings once for each beep, in order
// with the frames, and the tones' timing is the same whatever is heard.
#include "sound/sound_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "sound_fakes.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

TEST(SoundMode, FollowsTheChoiceAndTheSession) {
  struct Case {
    const char* name;
    SoundChoice choice;
    bool remote;
    ScreenOutput screen;
    SoundMode expected;
  };
  const Case cases[] = {
      {"auto on a local terminal", SoundChoice::Automatic, false, ScreenOutput::Terminal,
       SoundMode::Device},
      {"auto over SSH", SoundChoice::Automatic, true, ScreenOutput::Terminal, SoundMode::Bell},
      {"auto off a terminal: a bell with no terminal is silent", SoundChoice::Automatic, false,
       ScreenOutput::PlainText, SoundMode::Silent},
      {"auto over SSH into a file", SoundChoice::Automatic, true, ScreenOutput::PlainText,
       SoundMode::Silent},
      {"device wherever asked", SoundChoice::Device, true, ScreenOutput::PlainText,
       SoundMode::Device},
      {"bell on a terminal", SoundChoice::Bell, false, ScreenOutput::Terminal, SoundMode::Bell},
      {"bell never into plain text", SoundChoice::Bell, true, ScreenOutput::PlainText,
       SoundMode::Silent},
      {"bell never on a hidden screen", SoundChoice::Bell, false, ScreenOutput::Hidden,
       SoundMode::Silent},
      {"auto with the screen hidden behind a file on standard output", SoundChoice::Automatic,
       false, ScreenOutput::Hidden, SoundMode::Silent},
      {"off", SoundChoice::Off, false, ScreenOutput::Terminal, SoundMode::Silent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(soundModeFor(c.choice, c.remote, c.screen), c.expected);
  }
}

TEST(SoundMode, ASessionIsRemoteWhereSshSaysSo) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    bool expected;
  };
  const Case cases[] = {
      {"nothing set", {}, false},
      {"SSH_CONNECTION", {{"SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22"}}, true},
      {"SSH_TTY", {{"SSH_TTY", "/dev/pts/3"}}, true},
      {"SSH_CLIENT alone is an agent's leftover", {{"SSH_CLIENT", "10.0.0.2 50000 22"}}, false},
      {"DISPLAY says nothing", {{"DISPLAY", ":0"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isRemoteSession([&](const char* name) {
                const auto found = c.variables.find(name);
                return found == c.variables.end() ? std::string() : found->second;
              }),
              c.expected);
  }
}

// A display that notes the screen revision of every frame it draws.
class NotingDisplay : public Display {
 public:
  void present(const PcScreen& screen, DrawReason) override { shown = screen.revision(); }
  std::uint64_t shown = ~std::uint64_t{0};
};

// What a whole run on the tones' clock gave: when the program slept on the
// tones, when it ended, and each bell with the clock and whether the
// screen of the moment was drawn before it.
struct HeardRun {
  std::vector<std::int64_t> sleeps;
  std::int64_t end = 0;
  std::vector<std::int64_t> bellsAt;
  int bellsBeforeTheirFrame = 0;
  std::optional<int> status;
};

HeardRun runWithSound(SoundMode mode) {
  testing::FakeToneClock toneClock;
  ClockedToneOutput tones(toneClock);
  testing::ScriptedKeyboard keyboard;
  testing::CapturePrinter printer;
  testing::FixedClock clock;
  NotingDisplay display;
  Console console{ConsolePorts{display, keyboard, printer, tones, clock}};
  std::string bytes;
  for (int i = 0; i < 20; ++i) {
    bytes += testing::recordText({"CALLER", 10, 5, 1, 50});
  }
  testing::FakeUsersFile board(bytes);
  RunDriver driver(console, board);

  HeardRun heard;
  hookSound(tones, mode, nullptr, [&] {
    heard.bellsAt.push_back(toneClock.now());
    if (display.shown != console.screen().revision()) {
      ++heard.bellsBeforeTheirFrame;
    }
  });
  keyboard.typeLine("N").typeLine("").typeLine("10").typeLine("10").typeLine("20");
  keyboard.typeLine("S").typeLine("Y").typeLine("1");
  for (int i = 0; i < 4; ++i) {
    keyboard.typeLine("");
  }
  keyboard.setFailWhenExhausted(false);
  heard.status = driver.run().exitStatus;
  heard.sleeps = toneClock.sleepDeadlines();
  heard.end = toneClock.now();
  return heard;
}

TEST(SoundMode, TheBellRingsForEachBeepAndTheTimingStaysTheSame) {
  const HeardRun silent = runWithSound(SoundMode::Silent);
  ASSERT_EQ(silent.status, 0);
  // The two beeps (2 x 144 units) and the scan's 80 tones of 16 units, on
  // the clock whatever is heard: 1568 units of 2048 timer cycles.
  EXPECT_EQ(silent.end, (288 + 1280) * timerCyclesPerUnit);
  EXPECT_TRUE(silent.bellsAt.empty());

  struct Case {
    const char* name;
    SoundMode mode;
    std::size_t bells;
  };
  const Case cases[] = {
      {"bell", SoundMode::Bell, 2},
      {"device, with no device to be kept", SoundMode::Device, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeardRun heard = runWithSound(c.mode);
    EXPECT_EQ(heard.status, 0);
    EXPECT_EQ(heard.sleeps, silent.sleeps);
    EXPECT_EQ(heard.end, silent.end);
    EXPECT_EQ(heard.bellsAt.size(), c.bells);
    EXPECT_EQ(heard.bellsBeforeTheirFrame, 0) << "each bell after the frame it belongs to";
  }
}

// The keeper hooked in device mode is asked to open the device for a tone,
// and nothing rings.
TEST(SoundMode, TheDeviceModeTellsTheKeeperOfTheTones) {
  testing::FakeToneClock clock;
  const auto tones = std::make_shared<ClockedToneOutput>(clock);
  const auto device =
      std::make_shared<testing::FakeSoundDevice>(testing::FakeSoundDevice::Opening::Fails);
  int bells = 0;
  DeviceKeeper keeper(tones, std::make_unique<testing::SharedSoundDevice>(device));
  hookSound(*tones, SoundMode::Device, &keeper, [&] { ++bells; });
  tones->handOver(Console::beepTone);
  EXPECT_TRUE(testing::eventually([&] { return device->opens() == 1; }));
  EXPECT_EQ(bells, 0);
}

}  // namespace
}  // namespace quotaman
