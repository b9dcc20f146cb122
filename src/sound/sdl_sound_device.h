// The machine's default sound device, through SDL's audio subsystem. SDL is
// not linked into the program: the library (libSDL2-2.0.so.0, with the
// sound libraries below it) is loaded with dlopen the first time a device
// is opened, and the few functions used are looked up in it, so a run
// without a sound device loads no audio library at all. Adapter of
// SoundDevice: SDL2 audio through dlopen/dlsym, and the error reporting of
// ALSA and PulseAudio below it.
//
// SDL, ALSA and PulseAudio write diagnostics to standard error, above all
// when there is no working device (and ALSA also while it plays: an
// underrun, say). Standard error is usually the terminal the program draws
// on, and the device is opened and closed while the program runs, so each
// library is told to say nothing at all: SDL's log goes nowhere, ALSA gets
// an error handler that drops every message and PulseAudio's log target is
// set to none; PipeWire's log level is 0 unless PIPEWIRE_DEBUG says
// otherwise. What SDL writes to standard error itself goes to /dev/null:
// standard error is sent there from a device's opening to its close. The driver can be chosen with
// SDL's own SDL_AUDIODRIVER variable, as for any SDL program.
//
// open, start and close are called from the device keeper's thread only;
// SDL calls back from an audio thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "sound/device_keeper.h"

namespace quotaman {

class SdlSoundDevice : public SoundDevice {
 public:
  // Sets PipeWire's log level for the process: call it before any other
  // thread runs.
  SdlSoundDevice();
  ~SdlSoundDevice() override;
  SdlSoundDevice(const SdlSoundDevice&) = delete;
  SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

  // Starts SDL's audio subsystem and opens the default device, paused.
  // Nothing when the library does not load, no driver works or the device
  // does not open.
  std::optional<SoundFormat> open() override;
  void start(SpeakerFeed& feed) override;
  // Closes the device and stops the audio subsystem, whose driver may keep
  // threads of its own awake (ALSA's looks for new devices ten times a
  // second).
  void close() override;
  void giveBackStandardError() override;

 private:
  static void fillCallback(void* self, std::uint8_t* stream, int byteCount);

  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 while none is open
  bool audioStarted_ = false;
  int channels_ = 1;
  std::atomic<SpeakerFeed*> feed_{nullptr};
  std::atomic<bool> closing_{false};
};

}  // namespace quotaman
