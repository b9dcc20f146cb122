#include "sound/sdl_sound_device.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "sound/posix_sound_presence.h"
#include "sound/speaker_feed.h"
#include "sound/tone_schedule.h"

namespace quotaman {

namespace {

// 48 kHz is what most sound hardware runs at natively; SDL may give another
// rate (44.1 kHz, say) rather than resample, and the synthesiser plays at
// any. 480 frames are 10 ms at 48 kHz, a whole number of milliseconds for
// the drivers that pace themselves with a millisecond timer (disk, dummy).
constexpr int wantedSampleRateHz = 48000;
constexpr int wantedBufferFrames = 480;

// One buffer of the format, in timer cycles.
std::int64_t cyclesOfFrames(const SoundFormat& format) {
  return std::int64_t{format.bufferFrames} * timerClockCyclesPerSecond / format.sampleRateHz;
}

// ---- Standard error, quiet while a device is open ------------------------------

// SDL also writes some of its complaints straight to standard error (its
// ALSA driver's "ALSA write failed", from its audio thread, say), so from
// the opening of a device to its close standard error goes to /dev/null.
// The program's own messages come after the normal end or the end of the
// run, which give it back (giveBackStandardError), or before any tone; and
// where standard error is no terminal it is left alone. Without the two descriptors
// this takes, no device is opened.
class StandardErrorQuieter {
 public:
  bool quiet() {
    std::lock_guard lock(mutex_);
    // Where standard error is no terminal (a log file) no library text can
    // reach the screen, and the program's own lines must get there.
    if (savedFd_ >= 0 || isatty(STDERR_FILENO) == 0) {
      return true;
    }
    std::fflush(stderr);
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullFd < 0) {
      return false;
    }
    savedFd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedFd_ >= 0) {
      dup2(nullFd, STDERR_FILENO);
    }
    ::close(nullFd);
    return savedFd_ >= 0;
  }
  void restore() {
    std::lock_guard lock(mutex_);
    if (savedFd_ < 0) {
      return;
    }
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    ::close(savedFd_);
    savedFd_ = -1;
  }

 private:
  std::mutex mutex_;
  int savedFd_ = -1;
};

// SDL's audio subsystem is started and stopped by one thread at a time: a
// keeper left behind in a close that hangs must not meet the next one.
std::recursive_mutex& sdlCalls() {
  static std::recursive_mutex calls;
  return calls;
}

StandardErrorQuieter& standardError() {
  static StandardErrorQuieter quieter;
  return quieter;
}

// ---- The library, loaded once -------------------------------------------------

struct SdlLibrary {
  decltype(&SDL_SetHint) setHint = nullptr;
  decltype(&SDL_LogSetOutputFunction) logSetOutputFunction = nullptr;
  decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
  decltype(&SDL_QueueAudio) queueAudio = nullptr;
  decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize = nullptr;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
};

template <typename Function>
bool lookUp(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

extern "C" {
// ALSA's error handler type: ALSA calls it for every message it has.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);
// PulseAudio's log target, an opaque object made from its name.
using PulseParseTarget = void* (*)(const char* name);
using PulseSetTarget = int (*)(void* target);
using PulseFreeTarget = void (*)(void* target);

static void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
static void dropSdlLog(void*, int, SDL_LogPriority, const char*) {}
}

// The sound libraries SDL brings along are its dependencies, found through
// its handle: the very copies SDL uses. Each is optional.
void quietSoundLibraries(void* sdl) {
  AlsaSetErrorHandler setAlsaHandler = nullptr;
  if (lookUp(sdl, "snd_lib_error_set_handler", setAlsaHandler)) {
    setAlsaHandler(&ignoreAlsaError);
  }
  PulseParseTarget parseTarget = nullptr;
  PulseSetTarget setTarget = nullptr;
  PulseFreeTarget freeTarget = nullptr;
  if (lookUp(sdl, "pa_log_parse_target", parseTarget) &&
      lookUp(sdl, "pa_log_set_target", setTarget) &&
      lookUp(sdl, "pa_log_target_free", freeTarget)) {
    if (void* none = parseTarget("null")) {
      setTarget(none);  // copies it
      freeTarget(none);
    }
  }
}

const SdlLibrary* loadSdl() {
  static const SdlLibrary* const loaded = []() -> const SdlLibrary* {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (sdl == nullptr) {
      return nullptr;  // never unloaded once loaded: SDL's threads may outlive a close
    }
    static SdlLibrary library;
    if (!lookUp(sdl, "SDL_SetHint", library.setHint) ||
        !lookUp(sdl, "SDL_LogSetOutputFunction", library.logSetOutputFunction) ||
        !lookUp(sdl, "SDL_InitSubSystem", library.initSubSystem) ||
        !lookUp(sdl, "SDL_QuitSubSystem", library.quitSubSystem) ||
        !lookUp(sdl, "SDL_OpenAudioDevice", library.openAudioDevice) ||
        !lookUp(sdl, "SDL_PauseAudioDevice", library.pauseAudioDevice) ||
        !lookUp(sdl, "SDL_QueueAudio", library.queueAudio) ||
        !lookUp(sdl, "SDL_GetQueuedAudioSize", library.getQueuedAudioSize) ||
        !lookUp(sdl, "SDL_CloseAudioDevice", library.closeAudioDevice)) {
      return nullptr;
    }
    quietSoundLibraries(sdl);
    library.logSetOutputFunction(&dropSdlLog, nullptr);
    // Ctrl-C is the program's Ctrl-Break; SDL keeps its hands off the signals.
    library.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The names a sound mixer shows for the program, to find it and mute it.
    library.setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "QUOTAMAN");
    library.setHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
    return &library;
  }();
  return loaded;
}

}  // namespace

// ---- SdlSoundDevice -------------------------------------------------------------

SdlSoundDevice::SdlSoundDevice(std::function<bool()> mayOpen) : mayOpen_(std::move(mayOpen)) {
  // PipeWire reads its log level when SDL's PipeWire driver starts it;
  // environment variables can be set safely only while one thread runs.
  setenv("PIPEWIRE_DEBUG", "0", 0);
}

SdlSoundDevice::~SdlSoundDevice() {
  close();
}

std::optional<SoundFormat> SdlSoundDevice::open() {
  const std::lock_guard calls(sdlCalls());
  if (mayOpen_ && !mayOpen_()) {
    return std::nullopt;
  }
  if (!standardError().quiet()) {
    return std::nullopt;
  }
  const SdlLibrary* sdl = loadSdl();
  if (sdl == nullptr || sdl->initSubSystem(SDL_INIT_AUDIO) != 0) {
    close();
    return std::nullopt;
  }
  audioStarted_ = true;

  SDL_AudioSpec wanted{};
  wanted.freq = wantedSampleRateHz;
  // The format is fixed: where the device wants another, SDL converts.
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = wantedBufferFrames;
  wanted.callback = nullptr;  // fed through SDL's queue
  SDL_AudioSpec obtained{};
  device_ =
      sdl->openAudioDevice(nullptr, 0, &wanted, &obtained,
                           SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0 || obtained.format != AUDIO_S16SYS || obtained.channels < 1 ||
      obtained.freq <= 0 || obtained.freq > timerClockCyclesPerSecond || obtained.samples < 1) {
    close();
    return std::nullopt;
  }
  format_ = SoundFormat{obtained.freq, obtained.channels, obtained.samples};
  return format_;
}

void SdlSoundDevice::start(SpeakerFeed& feed) {
  const std::lock_guard calls(sdlCalls());
  pumpStopping_ = false;
  try {
    pump_ = std::thread([this, &feed] { pump(feed); });
  } catch (const std::system_error&) {
    return;
  }
  loadSdl()->pauseAudioDevice(device_, 0);  // devices open paused
}

void SdlSoundDevice::close() {
  const std::lock_guard calls(sdlCalls());
  if (pump_.joinable()) {
    {
      std::lock_guard lock(pumpMutex_);
      pumpStopping_ = true;
    }
    pumpStop_.notify_all();
    pump_.join();
  }
  const SdlLibrary* sdl = audioStarted_ ? loadSdl() : nullptr;
  if (device_ != 0) {
    // What is queued is the end of the tones and the silence after them:
    // it plays, for as long as it lasts and a buffer more at most (a device
    // that has stopped taking samples plays none of it).
    const auto playOut = std::chrono::steady_clock::now() +
                         std::chrono::microseconds((queueCycles + cyclesOfFrames(format_)) *
                                                   1'000'000 / timerClockCyclesPerSecond);
    while (sdl->getQueuedAudioSize(device_) > 0 && std::chrono::steady_clock::now() < playOut) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sdl->closeAudioDevice(device_);  // waits for the audio thread to end
    device_ = 0;
  }
  if (audioStarted_) {
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }
  standardError().restore();
}

void SdlSoundDevice::giveBackStandardError() {
  standardError().restore();
}

// Asks the feed for a buffer whenever SDL's queue holds less than
// queueCycles, as a device's callback would ask, and looks again a buffer's
// time later while it holds enough.
void SdlSoundDevice::pump(SpeakerFeed& feed) {
  const SdlLibrary& sdl = *loadSdl();
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(format_.bufferFrames) *
                                   static_cast<std::size_t>(format_.channels));
  const auto bufferBytes = static_cast<std::uint32_t>(buffer.size() * sizeof(std::int16_t));
  const std::int64_t frameBytes =
      std::int64_t{format_.channels} * std::int64_t{sizeof(std::int16_t)};
  const auto enoughBytes = static_cast<std::uint32_t>(std::max<std::int64_t>(
      2 * std::int64_t{bufferBytes},
      queueCycles * format_.sampleRateHz / timerClockCyclesPerSecond * frameBytes));
  const auto bufferTime =
      std::chrono::microseconds(cyclesOfFrames(format_) * 1'000'000 / timerClockCyclesPerSecond);
  std::unique_lock lock(pumpMutex_);
  while (!pumpStopping_) {
    if (sdl.getQueuedAudioSize(device_) < enoughBytes) {
      lock.unlock();
      feed.fill(buffer);  // may sleep, holding no lock of SDL's
      sdl.queueAudio(device_, buffer.data(), bufferBytes);
      lock.lock();
      if (feed.heldBack()) {
        // A device that takes samples instantly would keep SDL's audio
        // thread busy refilling from an empty queue while it is open.
        feed.drop();
        return;
      }
      continue;
    }
    if (feed.fallenBehindNow()) {
      feed.drop();  // it has stopped taking samples
      return;
    }
    pumpStop_.wait_for(lock, bufferTime, [&] { return pumpStopping_; });
  }
}

std::optional<std::string> sdlDiskSoundFile(
    const std::function<std::string(const char*)>& variable) {
  const std::string drivers = variable("SDL_AUDIODRIVER");
  std::size_t start = 0;
  bool disk = false;
  while (start <= drivers.size() && !disk) {
    const std::size_t comma = std::min(drivers.find(',', start), drivers.size());
    std::string name = drivers.substr(start, comma - start);
    for (char& c : name) {
      c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    disk = name == "disk";
    start = comma + 1;
  }
  if (!disk) {
    return std::nullopt;
  }
  const std::string file = variable("SDL_DISKAUDIOFILE");
  return file.empty() ? "sdlaudio.raw" : file;
}

std::unique_ptr<DeviceKeeper> keepSdlSoundDevice(std::shared_ptr<ClockedToneOutput> tones,
                                                 const RunFiles& runFiles) {
  if (!soundDeviceMayBeThere()) {
    return nullptr;
  }
  const auto file = sdlDiskSoundFile([](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  });
  if (file && isRunFile(*file, runFiles)) {
    return nullptr;  // samples written over USERS, LPT1 or the screen
  }
  // The run's own files come first: the device opens only while the
  // descriptors leave them room.
  auto mayOpen = [stillNeeded = runFiles.descriptorsStillNeeded] {
    return soundHasDescriptorsToSpare(stillNeeded);
  };
  try {
    return std::make_unique<DeviceKeeper>(std::move(tones),
                                          std::make_unique<SdlSoundDevice>(std::move(mayOpen)));
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace quotaman
