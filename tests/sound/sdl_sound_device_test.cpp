// The sound device through SDL, without sound hardware, driven by the
// device keeper as in the program: SDL's disk driver writes what a speaker
// would play into a file, and drivers that cannot start or open leave the
// tones silent. SDL reads its variables when the audio subsystem starts,
// which the keeper does at every opening.
#include "sound/sdl_sound_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sound/device_keeper.h"
#include "sound/posix_steady_tone_clock.h"
#include "sound_fakes.h"
#include "support/tone_analysis.h"
#include "support/users_files.h"

// SDL is loaded once and never unloaded, and keeps what it allocated for
// its hints and drivers until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\n";
}

namespace quotaman {
namespace {

using testing::TempDir;

// An environment variable set (or removed, with nullptr) for the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Everything written to standard error while it lives, by this program and
// by the libraries in it.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    savedFd_ = dup(STDERR_FILENO);
    const int fileFd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fileFd, STDERR_FILENO);
    close(fileFd);
  }
  ~CapturedStandardError() { restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  // Puts standard error back and returns what was written to it.
  std::string text() {
    restore();
    return testing::readFile(path_);
  }

 private:
  void restore() {
    if (savedFd_ < 0) {
      return;
    }
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    close(savedFd_);
    savedFd_ = -1;
  }

  std::string path_;
  int savedFd_ = -1;
};

std::vector<std::int16_t> samplesOf(const std::string& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

// The tones handed over on the steady clock to a keeper of the SDL device,
// played out and the device closed, as at the program's end.
void playThroughSdl(const std::vector<Tone>& tones, DeviceKeeper::Stage* lastStage = nullptr,
                    int* opens = nullptr) {
  const auto output = std::make_shared<ClockedToneOutput>(std::make_unique<SteadyToneClock>());
  DeviceKeeper keeper(output, std::make_unique<SdlSoundDevice>());
  testing::connectKeeper(*output, keeper);
  for (const Tone& tone : tones) {
    output->handOver(tone);
  }
  output->drain();
  // A keeper still in the device's open would be left behind, and the next
  // case's variables changed under it.
  EXPECT_TRUE(testing::eventually([&] { return keeper.stage() != DeviceKeeper::Stage::opening; }));
  if (lastStage != nullptr) {
    *lastStage = keeper.stage();
  }
  if (opens != nullptr) {
    *opens = keeper.opens();
  }
}

TEST(SdlSoundDevice, PlaysTheTonesThroughSdlsDiskDriver) {
  TempDir dir;
  const std::string soundFile = dir.file("speaker.raw");
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", soundFile.c_str());
  // The disk driver plays in real time, so the tones are short: two equal
  // ones, which must sound as one, and a higher one, 0.22 s in all.
  const std::vector<Tone> tones{{1492, 48}, {1492, 48}, {2386, 32}};

  CapturedStandardError captured(dir.file("stderr.txt"));
  {
    // Loading SDL takes some milliseconds, more under a sanitizer, which the
    // first tone would lose: load it first, with a tone of its own.
    const ScopedEnvironment warmUp("SDL_DISKAUDIOFILE", dir.file("warm-up.raw").c_str());
    playThroughSdl({{1492, 1}});
  }
  playThroughSdl(tones);  // closing the device completes the file
  EXPECT_EQ(captured.text(), "") << "SDL's notes reached standard error";

  // The file holds the device's samples as they were asked for: 16-bit, in
  // the machine's byte order, 48 kHz mono, which the disk driver takes.
  const int rateHz = 48000;
  const std::vector<std::int16_t> mono = samplesOf(testing::readFile(soundFile));
  const std::vector<testing::SoundStretch> stretches = testing::soundStretches(mono);
  ASSERT_EQ(stretches.size(), 1u) << "the tones did not sound as one stretch";
  EXPECT_NEAR(static_cast<double>(stretches[0].length()), testing::scheduleSamples(tones, rateHz),
              1.0);
  const std::vector<testing::MeasuredTone> measured = testing::measureTones(
      testing::zeroCrossings(mono), tones, static_cast<double>(stretches[0].first), rateHz);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i));
    EXPECT_NEAR(measured[i].frequencyHz, tones[i].frequencyHz(), tones[i].frequencyHz() * 0.001);
    EXPECT_LT(measured[i].worstHalfPeriodErrorSamples, 0.5);
  }
  // The device was fed two more buffers after the last tone before it
  // closed, so the tone was heard to its end: they are in the file, silent.
  EXPECT_GE(mono.size() - stretches[0].end, static_cast<std::size_t>(2 * 480));
}

TEST(SdlSoundDevice, WithoutADeviceTheTonesKeepTheirTimeQuietly) {
  TempDir dir;
  const std::string missingDirectory = dir.file("missing") + "/speaker.raw";
  struct Case {
    const char* name;
    const char* driver;
    const char* diskFile;
  };
  const Case cases[] = {
      {"no such driver: the audio subsystem does not start", "nonexistent", nullptr},
      {"the device does not open", "disk", missingDirectory.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", c.diskFile);
    CapturedStandardError captured(dir.file("stderr.txt"));
    DeviceKeeper::Stage stage = DeviceKeeper::Stage::waiting;
    int opens = 0;
    playThroughSdl({{1492, 16}, {1492, 16}}, &stage, &opens);
    EXPECT_EQ(stage, DeviceKeeper::Stage::finished);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(captured.text(), "");
  }
}

// Whichever sound system the machine has, or none: what SDL, ALSA or
// PulseAudio have to say never reaches standard error, the terminal the
// program draws on. On a machine without sound ALSA has a lot to say.
TEST(SdlSoundDevice, TheSoundLibrariesWriteNothingToStandardError) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* driver;  // nullptr: SDL's own choice
    const char* pulseServer;
  };
  const std::string noServer = "unix:" + dir.file("no-such-socket");
  const Case cases[] = {
      {"SDL's own choice", nullptr, nullptr},
      {"ALSA", "alsa", nullptr},
      {"PulseAudio", "pulseaudio", nullptr},
      {"PulseAudio at a server that is not there", "pulseaudio", noServer.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
    const ScopedEnvironment server("PULSE_SERVER", c.pulseServer);
    CapturedStandardError captured(dir.file("stderr.txt"));
    playThroughSdl({{1492, 16}});
    EXPECT_EQ(captured.text(), "");
  }
}

}  // namespace
}  // namespace quotaman
