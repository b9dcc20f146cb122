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
// The device is fed through SDL's queue, not a callback: a pump thread of
// this device's own, started by start() and ended by close(), keeps a few
// buffers queued (queueCycles) and asks the feed for the next one whenever
// SDL has taken one. Nothing of the program runs inside SDL's audio thread
// or under its lock. Two devices are dropped by the pump, which then ends,
// so that a dropped device wakes nobody of ours:
// - one that stops taking samples: the pump stops asking, and once the
//   device has fallen behind by the grace it is dropped;
// - one that takes samples instantly (ALSA's null device, a file plugin):
//   the feed holds it back to the clock, but SDL's audio thread, finding
//   the queue empty, would refill the device with silence as fast as it
//   takes it, keeping a core busy while the tones play; it is dropped at
//   the first hold-back, and nobody hears such a device play in time.
//
// open, start and close are called from the device keeper's thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sound/device_keeper.h"
#include "sound/posix_sound_guard.h"

namespace quotaman {

class SdlSoundDevice : public SoundDevice {
 public:
  // Sets PipeWire's log level for the process: call it before any other
  // thread runs. mayOpen is asked before every opening, on the keeper's
  // thread; false leaves the device closed (none: it may always open).
  explicit SdlSoundDevice(std::function<bool()> mayOpen = {});
  ~SdlSoundDevice() override;
  SdlSoundDevice(const SdlSoundDevice&) = delete;
  SdlSoundDevice& operator=(const SdlSoundDevice&) = delete;

  // Starts SDL's audio subsystem and opens the default device, paused.
  // Nothing when the library does not load, no driver works or the device
  // does not open.
  std::optional<SoundFormat> open() override;
  // Starts the pump and the device. Without a thread for the pump the feed
  // is never asked, and the keeper drops the device at the next tone.
  void start(SpeakerFeed& feed) override;
  // Ends the pump, lets the device play what is queued (queueCycles at
  // most), closes it and stops the audio subsystem, whose driver may keep
  // threads of its own awake (ALSA's looks for new devices ten times a
  // second).
  void close() override;
  void giveBackStandardError() override;

  // How much sound the pump keeps queued: enough that a pump woken late
  // leaves no gap, little enough to play out quickly at the close.
  static constexpr std::int64_t queueCycles = timerClockCyclesPerSecond * 50 / 1000;

 private:
  void pump(SpeakerFeed& feed);

  std::function<bool()> mayOpen_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 while none is open
  bool audioStarted_ = false;
  SoundFormat format_;
  std::thread pump_;
  std::mutex pumpMutex_;
  std::condition_variable pumpStop_;
  bool pumpStopping_ = false;
};

// The file SDL's disk driver would write the sound into, when the drivers
// SDL_AUDIODRIVER names (a list, separated by commas, in any case) include
// it: SDL_DISKAUDIOFILE, or sdlaudio.raw in the current directory. Nothing
// when the disk driver cannot be chosen (SDL never picks it by itself).
// `variable` gives a variable's value, empty when unset.
std::optional<std::string> sdlDiskSoundFile(
    const std::function<std::string(const char*)>& variable);

// The speaker of the running program: a keeper of the SDL device for the
// tones, where a sound device may be there, the disk driver's file is none
// of the run's and a thread can be had for the keeper; nothing otherwise,
// and the tones are silent with the same timing. The device opens only
// while the descriptors leave the run what it still needs.
std::unique_ptr<DeviceKeeper> keepSdlSoundDevice(std::shared_ptr<ClockedToneOutput> tones,
                                                 const RunFiles& runFiles);

}  // namespace quotaman
