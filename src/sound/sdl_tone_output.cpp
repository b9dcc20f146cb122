#include "sound/sdl_tone_output.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <span>

namespace quotaman {

namespace {

// 48 kHz is what most sound hardware runs at natively; SDL may give another
// rate (44.1 kHz, say) rather than resample, and the synthesiser plays at
// any. 480 frames are 10 ms at 48 kHz, a whole number of milliseconds for
// the drivers that pace themselves with a millisecond timer (disk, dummy).
constexpr int wantedSampleRateHz = 48000;
constexpr int wantedBufferFrames = 480;

// When the device has asked for this many buffers after the one with the
// last tone sample in it, that buffer has left the device: the tone has
// been heard. The limit guards the program's end against a device that
// stopped asking.
constexpr std::int64_t playOutBuffers = 2;
constexpr std::chrono::milliseconds playOutLimit{250};

// ---- Keeping the sound libraries off the terminal --------------------------

// Standard error goes to /dev/null while this lives. The program's own
// messages are written after the terminal is put back, when no instance
// lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nullFd < 0) {
      return;
    }
    savedFd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedFd_ >= 0) {
      dup2(nullFd, STDERR_FILENO);
    }
    close(nullFd);
  }
  ~QuietStandardError() {
    if (savedFd_ < 0) {
      return;
    }
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    close(savedFd_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int savedFd_ = -1;
};

extern "C" {
// ALSA's error handler type, which ALSA calls for every message it has,
// also from SDL's audio thread while the program runs (an underrun, say).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

static void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

static void dropSdlLog(void*, int, SDL_LogPriority, const char*) {}
}

// SDL loads ALSA itself when it uses it; loading the same library here first
// reaches the handler SDL's copy will use. Nothing to do without ALSA.
void quietAlsa() {
  static const bool quieted = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (alsa == nullptr) {
      return false;
    }
    const auto setHandler =
        reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler == nullptr) {
      return false;
    }
    setHandler(&ignoreAlsaError);
    return true;
  }();
  static_cast<void>(quieted);
}

void prepareSdl() {
  quietAlsa();
  SDL_LogSetOutputFunction(&dropSdlLog, nullptr);
  // Ctrl-C is the program's Ctrl-Break; SDL keeps its hands off the signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The names a sound mixer shows for the program, to find it and mute it.
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "QUOTAMAN");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "PC speaker");
}

}  // namespace

// ---- SdlToneOutput ------------------------------------------------------------

std::unique_ptr<SdlToneOutput> SdlToneOutput::open() {
  std::unique_ptr<SdlToneOutput> output(new SdlToneOutput);
  if (!output->start()) {
    return nullptr;  // the destructor closes whatever had opened
  }
  return output;
}

bool SdlToneOutput::start() {
  const QuietStandardError quiet;
  prepareSdl();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return false;
  }
  audioStarted_ = true;

  SDL_AudioSpec wanted{};
  wanted.freq = wantedSampleRateHz;
  // The format is fixed: where the device wants another, SDL converts.
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = wantedBufferFrames;
  wanted.callback = &SdlToneOutput::fillCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    return false;
  }
  if (obtained.format != AUDIO_S16SYS || obtained.channels < 1 || obtained.freq <= 0 ||
      obtained.freq > timerClockCyclesPerSecond) {
    return false;
  }
  format_ = Format{obtained.freq, obtained.channels, obtained.samples};
  synth_.emplace(queue_, obtained.freq);
  SDL_PauseAudioDevice(device_, 0);  // devices open paused; the callback runs from now on
  return true;
}

SdlToneOutput::~SdlToneOutput() {
  queue_.close();
  const QuietStandardError quiet;
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a callback under way
  }
  if (audioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlToneOutput::handOver(const Tone& tone) {
  queue_.handOver(tone);
}

void SdlToneOutput::drain() {
  queue_.drain();
  // The callback that played the last sample holds the lock until its
  // buffer is complete, so lastToneBuffer_ is up to date here.
  std::unique_lock lock(mutex_);
  if (lastToneBuffer_ == 0) {
    return;  // nothing has ever sounded
  }
  const std::int64_t heardAfter = lastToneBuffer_ + playOutBuffers;
  filled_.wait_for(lock, playOutLimit, [&] { return buffersFilled_ >= heardAfter; });
}

void SdlToneOutput::fillCallback(void* self, std::uint8_t* stream, int byteCount) {
  static_cast<SdlToneOutput*>(self)->fill(stream, byteCount);
}

void SdlToneOutput::fill(std::uint8_t* stream, int byteCount) {
  // The buffer is SDL's, aligned for any sample type; the format was fixed
  // to 16-bit samples in the machine's byte order.
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(byteCount) / sizeof(std::int16_t));
  std::lock_guard lock(mutex_);
  const int toneFrames = synth_->fill(samples, format_.channels);
  ++buffersFilled_;
  if (toneFrames > 0) {
    lastToneBuffer_ = buffersFilled_;
  }
  filled_.notify_all();
}

}  // namespace quotaman
