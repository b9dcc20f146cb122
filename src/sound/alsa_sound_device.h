// The machine's sound device, through ALSA's PCM interface: the default
// device, or the one QUOTAMAN_SOUND_DEVICE names (any name ALSA knows:
// "hw:1", "plughw:0,3", a device of the user's .asoundrc). ALSA is not
// linked into the program: libasound.so.2 is loaded with dlopen the first
// time a device is opened, and the few functions used are looked up in it,
// so a run without a sound device loads no audio library at all. Adapter of
// SoundDevice: ALSA's configuration and PCM calls through dlopen/dlsym,
// poll(2) on the device's own descriptors, and dup2 of standard error.
//
// ALSA writes its diagnostics through an error handler, which here drops
// every message; the plugins below it (PulseAudio's, PipeWire's) may still
// write to standard error themselves, so from a device's opening to its
// close standard error goes to /dev/null where it is a terminal (the
// screen). PipeWire's log level is 0 unless PIPEWIRE_DEBUG says otherwise.
//
// Before a device is opened, the definition ALSA would open it from is
// walked, node by node, with ALSA's own configuration calls: a device whose
// chain has a file plugin that writes into one of the run's files (USERS,
// LPT1, a file of the report, a terminal of the run), or into a descriptor
// of the program, is not opened, since the plugin truncates its file as
// the device opens. The walk and the opening use the one configuration
// tree, read once.
//
// The device is opened non-blocking and fed by a pump thread of this
// device's own, started by start() and ended by close(): it writes a
// period whenever the device has room for one, and otherwise waits in poll
// on the device's descriptors, a period's time at most. A device that stops
// taking samples is dropped once it has fallen behind by the grace; a
// device that takes samples instantly (ALSA's null device, a file plugin)
// is held back to the clock by the feed, which sleeps, so it costs no CPU.
//
// open, start and close are called from the device keeper's thread only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/device_keeper.h"
#include "sound/posix_sound_guard.h"

namespace quotaman {

// What a device's definition writes into, as its file plugins name it.
struct DeviceWrites {
  std::vector<std::string> files;  // file names, as the plugin expands them
  bool descriptor = false;         // a plugin writes into a descriptor number
  bool unknown = false;            // the chain is too deep to follow
};

// The definition of the PCM device `name` in ALSA's configuration of this
// process (its files as they are now), walked; nothing when ALSA does not
// load. A name ALSA does not define writes nowhere (it does not open).
std::optional<DeviceWrites> alsaDeviceWrites(const std::string& name);

class AlsaSoundDevice : public SoundDevice {
 public:
  // Sets PipeWire's log level for the process: call it before any other
  // thread runs. The device is not opened when its chain writes into one of
  // runFiles.
  AlsaSoundDevice(std::string name, RunFiles runFiles);
  ~AlsaSoundDevice() override;
  AlsaSoundDevice(const AlsaSoundDevice&) = delete;
  AlsaSoundDevice& operator=(const AlsaSoundDevice&) = delete;

  // Opens the device for 16-bit mono at 48 kHz, or the nearest rate it
  // has; nothing when the library does not load, the device does not open
  // or would write into a file of the run.
  std::optional<SoundFormat> open() override;
  // Starts the pump. Without a thread for it the feed is never asked, and
  // the keeper drops the device at the next tone.
  void start(SpeakerFeed& feed) override;
  // Ends the pump, lets the device play what it holds (queueCycles and a
  // period at most) and closes it.
  void close() override;
  void giveBackStandardError() override;

  // How much sound the device is asked to hold: enough that a pump woken
  // late leaves no gap, little enough to play out quickly at the close.
  static constexpr std::int64_t queueCycles = timerClockCyclesPerSecond * 50 / 1000;

 private:
  void pump(SpeakerFeed& feed);
  bool stopping();

  std::string name_;
  RunFiles runFiles_;
  void* pcm_ = nullptr;  // snd_pcm_t; none while closed
  SoundFormat format_;
  std::thread pump_;
  std::mutex pumpMutex_;
  bool pumpStopping_ = false;
};

// The device the program plays on: QUOTAMAN_SOUND_DEVICE, or ALSA's default.
std::string alsaDeviceName();

// The speaker of the running program: a keeper of the ALSA device for the
// tones, where a sound device may be there, the descriptors leave the run
// what it still needs and the sound its own, and a thread can be had for
// the keeper; nothing otherwise, and the tones are silent with the same
// timing. Called before any thread of the sound runs, so that the count of
// descriptors meets nothing opened beside it.
std::unique_ptr<DeviceKeeper> keepAlsaSoundDevice(std::shared_ptr<ClockedToneOutput> tones,
                                                  const RunFiles& runFiles);

}  // namespace quotaman
