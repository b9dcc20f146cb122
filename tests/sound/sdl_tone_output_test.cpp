// The sound device through SDL, without sound hardware: SDL's disk driver
// writes what a speaker would play into a file, and drivers that cannot
// start or open show the fallback. SDL reads its variables when the audio
// subsystem starts, so each test sets them in its own process (CTest runs
// every test case on its own).
#include "sound/sdl_tone_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sound/thread_tone_player.h"
#include "support/tone_analysis.h"
#include "support/users_files.h"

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

TEST(SdlToneOutput, PlaysTheQueueThroughSdlsDiskDriver) {
  TempDir dir;
  const std::string soundFile = dir.file("speaker.raw");
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnvironment file("SDL_DISKAUDIOFILE", soundFile.c_str());
  // The disk driver plays in real time, so the tones are short: two equal
  // ones, which must sound as one, and a higher one, 0.22 s in all.
  const std::vector<Tone> tones{{1492, 48}, {1492, 48}, {2386, 32}};

  CapturedStandardError captured(dir.file("stderr.txt"));
  SdlToneOutput::Format format;
  {
    const std::unique_ptr<SdlToneOutput> output = SdlToneOutput::open();
    ASSERT_NE(output, nullptr) << "the disk driver did not open";
    format = output->format();
    for (const Tone& tone : tones) {
      output->handOver(tone);
    }
    output->drain();
  }  // closing the device completes the file
  EXPECT_EQ(captured.text(), "") << "SDL's notes reached standard error";

  // The file holds the device's samples as they were obtained: 16-bit, in
  // the machine's byte order, `channels` to a frame.
  ASSERT_GT(format.sampleRateHz, 0);
  ASSERT_GE(format.channels, 1);
  const std::vector<std::int16_t> frames = samplesOf(testing::readFile(soundFile));
  const std::vector<std::int16_t> mono = testing::channelOf(frames, format.channels, 0);
  for (int channel = 1; channel < format.channels; ++channel) {
    EXPECT_EQ(testing::channelOf(frames, format.channels, channel), mono) << "channel " << channel;
  }

  const std::vector<testing::SoundStretch> stretches = testing::soundStretches(mono);
  ASSERT_EQ(stretches.size(), 1u) << "the tones did not sound as one stretch";
  EXPECT_NEAR(static_cast<double>(stretches[0].length()),
              testing::scheduleSamples(tones, format.sampleRateHz), 1.0);
  const std::vector<testing::MeasuredTone> measured =
      testing::measureTones(testing::zeroCrossings(mono), tones,
                            static_cast<double>(stretches[0].first), format.sampleRateHz);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i));
    EXPECT_NEAR(measured[i].frequencyHz, tones[i].frequencyHz(), tones[i].frequencyHz() * 0.001);
    EXPECT_LT(measured[i].worstHalfPeriodErrorSamples, 0.5);
  }
  // drain() waited for two more buffers after the one with the last tone
  // sample: they are in the file, silent.
  EXPECT_GE(mono.size() - stretches[0].end, static_cast<std::size_t>(2 * format.bufferFrames));
}

TEST(SdlToneOutput, WithoutADeviceTheSilentPlayerTakesOverQuietly) {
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
    EXPECT_EQ(SdlToneOutput::open(), nullptr);
    EXPECT_EQ(captured.text(), "");
  }
}

// Whichever sound system the machine has, or none: what SDL, ALSA or
// PulseAudio have to say never reaches standard error, the terminal the
// program draws on. On a machine without sound ALSA has a lot to say.
TEST(SdlToneOutput, TheSoundLibrariesWriteNothingToStandardError) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* driver;  // nullptr: SDL's own choice
  };
  const Case cases[] = {
      {"SDL's own choice", nullptr},
      {"ALSA", "alsa"},
      {"PulseAudio", "pulseaudio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
    CapturedStandardError captured(dir.file("stderr.txt"));
    SdlToneOutput::open().reset();
    EXPECT_EQ(captured.text(), "");
  }
}

}  // namespace
}  // namespace quotaman
