// The sound device through ALSA, without sound hardware, driven by the
// device keeper as in the program: ALSA's own file plugin, in a
// configuration of the test's own (ALSA_CONFIG_PATH), writes what a
// speaker would play into a WAV file; a device whose chain writes into a
// file of the run is not opened; devices that do not open leave the tones
// silent. ALSA reads its configuration again at every opening when its
// files have changed.
#include "sound/alsa_sound_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sound/device_keeper.h"
#include "sound/posix_steady_tone_clock.h"
#include "sound_fakes.h"
#include "support/scratch_files.h"
#include "support/tone_analysis.h"

// ALSA keeps its configuration tree and its plugins' tables until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libasound.so\n";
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

// ALSA's configuration for the scope: the file `text` alone, in `dir`.
class AlsaConfiguration {
 public:
  AlsaConfiguration(TempDir& dir, const std::string& text)
      : path_(write(dir, text)), variable_("ALSA_CONFIG_PATH", path_.c_str()) {}

 private:
  static std::string write(TempDir& dir, const std::string& text) {
    static int count = 0;
    const std::string path = dir.file("alsa-" + std::to_string(++count) + ".conf");
    testing::writeFile(path, text);
    return path;
  }
  std::string path_;
  ScopedEnvironment variable_;
};

// A default device of ALSA's file plugin writing into `file`, in front of
// the null device, which takes samples instantly.
std::string fileDevice(const std::string& file, const char* format = "wav") {
  return "pcm.default { type file slave.pcm { type null } file \"" + file + "\" format " + format +
         " }\n";
}

struct Played {
  DeviceKeeper::Stage stage = DeviceKeeper::Stage::Waiting;
  int opens = 0;
};

// The tones handed over on the steady clock to a keeper of the ALSA device,
// played out and the device closed, as at the program's end.
Played playThroughAlsa(const std::vector<Tone>& tones, const RunFiles& runFiles = {}) {
  const auto output = std::make_shared<ClockedToneOutput>(std::make_unique<SteadyToneClock>());
  Played played;
  {
    DeviceKeeper keeper(output, std::make_unique<AlsaSoundDevice>("default", runFiles));
    testing::connectKeeper(*output, keeper);
    for (const Tone& tone : tones) {
      output->handOver(tone);
    }
    output->drain();
    EXPECT_TRUE(
        testing::eventually([&] { return keeper.stage() != DeviceKeeper::Stage::Opening; }));
    played.stage = keeper.stage();
    played.opens = keeper.opens();
  }
  return played;
}

// The samples of a WAV file's data chunk, with its format.
struct Wav {
  int channels = 0;
  int rateHz = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

Wav readWav(const std::string& bytes) {
  Wav wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return wav;
  }
  auto little = [&](std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value * 256 + static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = little(at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      wav.channels = static_cast<int>(little(body + 2, 2));
      wav.rateHz = static_cast<int>(little(body + 4, 4));
      wav.bits = static_cast<int>(little(body + 14, 2));
    } else if (id == "data") {
      const std::size_t length = std::min(size, bytes.size() - body) / 2;
      wav.samples.resize(length);
      std::memcpy(wav.samples.data(), bytes.data() + body, length * 2);
      break;
    }
    at = body + size + (size % 2);
  }
  return wav;
}

TEST(AlsaSoundDevice, PlaysTheTonesThroughAlsasFilePlugin) {
  TempDir dir;
  const std::string soundFile = dir.file("speaker.wav");
  // The null device behind the file plugin takes samples instantly; the
  // feed holds it back to the clock. The tones are short: two equal ones,
  // which must sound as one, and a higher one, 0.22 s in all.
  const std::vector<Tone> tones{{1492, 48}, {1492, 48}, {2386, 32}};
  CapturedStandardError captured(dir.file("stderr.txt"));
  {
    // Loading ALSA and reading its configuration take some milliseconds,
    // more under a sanitizer, which the first tone would lose: load it
    // first, with a tone of its own.
    const AlsaConfiguration warmUp(dir, fileDevice(dir.file("warm-up.wav")));
    playThroughAlsa({{1492, 1}});
  }
  const AlsaConfiguration configuration(dir, fileDevice(soundFile));
  const Played played = playThroughAlsa(tones);  // closing the device completes the file
  EXPECT_EQ(played.stage, DeviceKeeper::Stage::Waiting) << "the device was not closed after use";
  EXPECT_EQ(captured.text(), "") << "ALSA's notes reached standard error";

  const Wav wav = readWav(testing::readFile(soundFile));
  ASSERT_EQ(wav.channels, 1);
  ASSERT_EQ(wav.bits, 16);
  ASSERT_EQ(wav.rateHz, 48000);
  const std::vector<testing::SoundStretch> stretches = testing::soundStretches(wav.samples);
  ASSERT_EQ(stretches.size(), 1u) << "the tones did not sound as one stretch";
  EXPECT_NEAR(static_cast<double>(stretches[0].length()),
              testing::scheduleSamples(tones, wav.rateHz), 1.0);
  const std::vector<testing::MeasuredTone> measured =
      testing::measureTones(testing::zeroCrossings(wav.samples), tones,
                            static_cast<double>(stretches[0].first), wav.rateHz);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE("tone " + std::to_string(i));
    EXPECT_NEAR(measured[i].frequencyHz, tones[i].frequencyHz(), tones[i].frequencyHz() * 0.001);
    EXPECT_LT(measured[i].worstHalfPeriodErrorSamples, 0.5);
  }
  // The device was fed two more periods after the last tone before it
  // closed, so the tone was heard to its end: they are in the file, silent.
  EXPECT_GE(wav.samples.size() - stretches[0].end, static_cast<std::size_t>(2 * 480));
}

// What the walk of a device's chain finds, through ALSA's own reading of
// the configuration: names, arguments, definitions in place, slaves by
// reference and the plugin's expansion of its file name.
TEST(AlsaSoundDevice, TheChainsFilesAreFoundAsAlsaDefinesThem) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string configuration;
    const char* device;
    std::vector<std::string> files;
    bool descriptor;
  };
  const Case cases[] = {
      {"the default device as a file plugin",
       fileDevice("/srv/a.wav"),
       "default",
       {"/srv/a.wav"},
       false},
      {"a device without a file", "pcm.default { type null }\n", "default", {}, false},
      {"behind a plug, by name",
       "pcm.rec { type file slave.pcm \"quiet\" file \"/srv/b.raw\" }\n"
       "pcm.quiet { type null }\n"
       "pcm.default { type plug slave.pcm \"rec\" }\n",
       "default",
       {"/srv/b.raw"},
       false},
      {"behind a slave defined apart",
       "pcm_slave.out { pcm { type file slave.pcm { type null } file \"/srv/c.raw\" } }\n"
       "pcm.default { type plug slave \"out\" }\n",
       "default",
       {"/srv/c.raw"},
       false},
      {"the file given by the device's argument",
       "pcm.rec { @args [ FILE ] @args.FILE { type string default \"/srv/d.raw\" }\n"
       "  type file slave.pcm { type null } file $FILE }\n",
       "rec:/srv/USERS",
       {"/srv/USERS"},
       false},
      {"the argument's default",
       "pcm.rec { @args [ FILE ] @args.FILE { type string default "
       "\"/srv/d.raw\" }\n  type file slave.pcm { type null } file $FILE }\n",
       "rec",
       {"/srv/d.raw"},
       false},
      {"the plugin's expansion of the name",
       "pcm.default { type file slave.pcm { type null } file \"/srv/LPT%c-%r-%b-%f%%\" }\n",
       "default",
       {"/srv/LPT1-48000-16-S16_LE%"},
       false},
      {"both sides of a multi device",
       "pcm.default { type multi slaves.a.pcm \"x\" slaves.a.channels 1\n"
       "  slaves.b.pcm { type file slave.pcm { type null } file \"/srv/f.raw\" } slaves.b.channels "
       "1\n"
       "  bindings.0 { slave a channel 0 } bindings.1 { slave b channel 0 } }\n"
       "pcm.x { type file slave.pcm { type null } file \"/srv/e.raw\" }\n",
       "default",
       {"/srv/f.raw", "/srv/e.raw"},
       false},
      {"a command reading the sound", fileDevice("|exec cat >/dev/null"), "default", {}, false},
      {"a descriptor number",
       "pcm.default { type file slave.pcm { type null } file 1 }\n",
       "default",
       {},
       true},
      {"a name ALSA does not define", "pcm.default { type null }\n", "elsewhere", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlsaConfiguration configuration(dir, c.configuration);
    const std::optional<DeviceWrites> writes = alsaDeviceWrites(c.device);
    ASSERT_TRUE(writes.has_value()) << "ALSA did not load";
    std::vector<std::string> found = writes->files;
    std::vector<std::string> expected = c.files;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(writes->descriptor, c.descriptor);
    EXPECT_FALSE(writes->unknown);
  }
}

TEST(AlsaSoundDevice, AChainThatLoopsIsNotFollowedForEver) {
  TempDir dir;
  const AlsaConfiguration configuration(
      dir, "pcm.a { type plug slave.pcm \"b\" }\npcm.b { type plug slave.pcm \"a\" }\n");
  const std::optional<DeviceWrites> writes = alsaDeviceWrites("a");
  ASSERT_TRUE(writes.has_value());
  EXPECT_TRUE(writes->unknown);
}

// The file plugin truncates its file as the device opens: a device that
// would write into a file of the run is never opened, and the run's files
// keep their bytes. A file of the user's elsewhere gets the sound.
TEST(AlsaSoundDevice, ADeviceThatWritesIntoTheRunsFilesIsNotOpened) {
  TempDir board;
  TempDir elsewhere;
  const std::string users(400, 'u');
  testing::writeFile(board.file("USERS"), users);
  testing::writeFile(board.file("LPT1"), "report\r\n");
  testing::writeFile(elsewhere.file("callers.csv"), "old,csv\n");
  ASSERT_EQ(symlink(board.file("USERS").c_str(), elsewhere.file("sound.wav").c_str()), 0);
  struct stat usersInfo {};
  ASSERT_EQ(stat(board.file("USERS").c_str(), &usersInfo), 0);
  const RunFiles runFiles{{[&](dev_t device, ino_t inode) {
                             return device == usersInfo.st_dev && inode == usersInfo.st_ino;
                           },
                           board.path(), "LPT1"},
                          0,
                          {elsewhere.file("callers.csv")}};
  struct Case {
    const char* name;
    std::string configuration;
  };
  const Case cases[] = {
      {"USERS", fileDevice(board.file("USERS"))},
      {"users, another case of its name", fileDevice(board.file("users"))},
      {"USERS by a link", fileDevice(elsewhere.file("sound.wav"))},
      {"LPT1, as the plugin expands LPT%c", fileDevice(board.file("LPT%c"), "raw")},
      {"a file of the report", fileDevice(elsewhere.file("callers.csv"))},
      {"USERS behind a plug", "pcm.rec { type file slave.pcm { type null } file \"" +
                                  board.file("USERS") +
                                  "\" }\npcm.default { type plug slave.pcm \"rec\" }\n"},
      {"the program's standard output by its number",
       "pcm.default { type file slave.pcm { type null } file 1 }\n"},
  };
  CapturedStandardError captured(board.file("stderr.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlsaConfiguration configuration(board, c.configuration);
    const Played played = playThroughAlsa({{1492, 16}}, runFiles);
    EXPECT_EQ(played.stage, DeviceKeeper::Stage::Finished);
    EXPECT_EQ(played.opens, 1);
    EXPECT_EQ(testing::readFile(board.file("USERS")), users);
    EXPECT_EQ(testing::readFile(board.file("LPT1")), "report\r\n");
    EXPECT_EQ(testing::readFile(elsewhere.file("callers.csv")), "old,csv\n");
    EXPECT_FALSE(testing::fileExists(board.file("users")));
  }
  EXPECT_EQ(captured.text(), "");

  // The user's own file, beside the board's: played into.
  const AlsaConfiguration configuration(board, fileDevice(board.file("speaker.wav")));
  const Played played = playThroughAlsa({{1492, 16}}, runFiles);
  EXPECT_EQ(played.stage, DeviceKeeper::Stage::Waiting);
  EXPECT_EQ(readWav(testing::readFile(board.file("speaker.wav"))).rateHz, 48000);
}

TEST(AlsaSoundDevice, WithoutADeviceTheTonesKeepTheirTimeQuietly) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string configuration;
  };
  const Case cases[] = {
      {"no default device defined", "pcm.other { type null }\n"},
      {"a device of a type ALSA does not have", "pcm.default { type no_such_plugin }\n"},
      {"a file plugin into a directory that is not there",
       fileDevice(dir.file("missing") + "/speaker.wav")},
      {"a sound card that is not there", "pcm.default { type hw card 97 }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlsaConfiguration configuration(dir, c.configuration);
    CapturedStandardError captured(dir.file("stderr.txt"));
    const Played played = playThroughAlsa({{1492, 16}, {1492, 16}});
    EXPECT_EQ(played.stage, DeviceKeeper::Stage::Finished);
    EXPECT_EQ(played.opens, 1);
    EXPECT_EQ(captured.text(), "") << "ALSA's notes reached standard error";
  }
}

// The descriptors are counted once, before the sound has a thread: under a
// limit that leaves the run what it needs but not the sound its own, no
// keeper is made at all, so nothing of the sound can take a descriptor
// while the run opens its files.
TEST(AlsaSoundDevice, NoSpeakerIsKeptWithoutDescriptorsToSpare) {
  TempDir dir;
  const AlsaConfiguration configuration(dir, "pcm.default { type null }\n");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest limit that leaves `room` free numbers below it.
  const auto limitLeaving = [](long room) {
    long limit = room;
    while (limit - descriptorsInUse(limit) < room) {
      ++limit;
    }
    return limit;
  };
  const int stillNeeded = 5;
  struct Case {
    const char* name;
    long limit;
    bool kept;
  };
  const Case cases[] = {
      {"the run's own files fit, the sound's do not", limitLeaving(stillNeeded), false},
      {"one short of the sound's", limitLeaving(stillNeeded + soundDescriptors - 1), false},
      {"just room for both", limitLeaving(stillNeeded + soundDescriptors), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (saved.rlim_max != RLIM_INFINITY && static_cast<rlim_t>(c.limit) > saved.rlim_max) {
      GTEST_SKIP() << "the hard limit is below " << c.limit;
    }
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(c.limit);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto output = std::make_shared<ClockedToneOutput>(std::make_unique<SteadyToneClock>());
    RunFiles runFiles;
    runFiles.descriptorsStillNeeded = stillNeeded;
    const bool kept = keepAlsaSoundDevice(output, runFiles) != nullptr;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(kept, c.kept);
  }
}

}  // namespace
}  // namespace quotaman
