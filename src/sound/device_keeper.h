// Keeps the sound device open while there are tones to sound, on a thread
// of its own beside the run: the device is opened when a tone is handed
// over (not before the first frame: a sound server that never answers keeps
// only this thread waiting, 30 s or for good), fed from the tone schedule
// while it plays (SpeakerFeed), and closed once the schedule has played
// out, so that neither it nor the sound library's threads wake the program
// while it waits at a prompt. A device that does not open, or that falls
// behind and is dropped, ends the sound for the rest of the run; the tones
// keep their timing on the clock, silently. Adapter: a std::thread of its
// own, started with every signal but a fault blocked (pthread_sigmask), so
// that signals meant for the program reach the program's thread, and
// std::condition_variable waits bounded by the steady clock at the end.
//
// The program's thread never waits for this one except at the very end,
// and then for speakerGrace at most; a keeper stuck in the sound library
// is left behind (its state lives on with it) when the program ends.
#pragma once

#include <memory>
#include <optional>
#include <thread>

#include "sound/clocked_tone_output.h"
#include "sound/speaker_feed.h"

namespace quotaman {

// A sound device as the keeper drives it: opened when there are tones, fed
// from its own thread while it plays, closed once they have played.
// AlsaSoundDevice is the real one; tests have devices that play in real
// time, that take samples as fast as they are given, that stop taking them
// and that never finish opening.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Opens the device, not yet playing; nothing when it does not open. May
  // take long (a sound server that does not answer).
  virtual std::optional<SoundFormat> open() = 0;
  // From now until close() the device calls feed.fill from a thread of its
  // own whenever it wants a buffer.
  virtual void start(SpeakerFeed& feed) = 0;
  // Stops and closes the device, waiting for a fill under way. May never
  // return when the device is stuck.
  virtual void close() = 0;
  // At the program's normal end, from the program's thread: standard error
  // is the program's again, whatever the device is doing.
  virtual void giveBackStandardError() {}
};

class DeviceKeeper {
 public:
  // Throws std::system_error when no thread can be started: the program
  // then runs silently.
  DeviceKeeper(std::shared_ptr<ClockedToneOutput> tones, std::unique_ptr<SoundDevice> device);
  // Lets the last tones sound out on a device that plays on, then closes it;
  // does not wait for one that is stuck opening or closing.
  ~DeviceKeeper();
  DeviceKeeper(const DeviceKeeper&) = delete;
  DeviceKeeper& operator=(const DeviceKeeper&) = delete;

  enum class Stage {
    Waiting,   // for tones, the device closed
    Opening,   // in the device's open
    Playing,   // the device is fed
    Closing,   // the tones have played: in the device's close
    Dropping,  // in the close of a device that fell behind
    Finished,  // no more sound this run (or stopped)
  };

  // ---- Hooked to the tones ----------------------------------------------------
  // Their hand-over and drain listeners call these, on the program's thread;
  // no tone may be handed over once the keeper is gone.
  void tonesHandedOver();
  // The normal end: waits for the device to close, speakerGrace at most.
  void tonesDrained();

  // ---- For looking on -------------------------------------------------------
  Stage stage() const;
  int opens() const;    // times the device was asked to open
  int wakeUps() const;  // times this thread woke up

 private:
  struct Shared;
  static void keep(Shared& shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace quotaman
