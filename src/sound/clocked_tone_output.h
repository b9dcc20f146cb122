// The sound, in two layers, and the way of a tone through them.
//
//   Pure, on the program's clock (no thread, no device, no system call):
//     tone_schedule.h        ToneClock; ToneSchedule, the queue as a function
//                            of time; ToneSampler, the schedule at a device's
//                            sample instants
//     clocked_tone_output.h  ClockedToneOutput, the program's ToneOutput: its
//                            waits are the tones' own time on the clock
//     square_wave_synth.h    SquareWaveSynth, the schedule as a square wave
//     speaker_feed.h         SpeakerFeed, a device's buffers rendered behind
//                            the clock; drops a device that falls behind
//   The device beside the run:
//     device_keeper.h        DeviceKeeper, a thread that opens a SoundDevice
//                            for tones, feeds it and closes it once they have
//                            played
//     alsa_sound_device.h    AlsaSoundDevice, ALSA loaded with dlopen, its
//                            chain looked at before it opens, fed from a
//                            pump of its own; keepAlsaSoundDevice, the
//                            program's speaker
//     posix_steady_tone_clock.h, posix_sound_presence.h
//                            the system's clock; whether a device may be there
//
// Console::tone -> ClockedToneOutput::handOver (into the schedule) -> its
// listener, hooked by the program to DeviceKeeper::tonesHandedOver -> the
// keeper opens the device -> its pump asks SpeakerFeed::fill ->
// SquareWaveSynth renders -> ALSA plays.
//
// The tone generator as the program sees it, timed by a clock alone. Where
// the queue stands follows from the time (ToneSchedule), so the program's
// side needs no player thread: handing over with 32 tones waiting sleeps
// until the playing tone ends on the clock, and drain sleeps until the last
// one ends. A sound device, when there is one, renders from the same
// schedule what should sound at each of its sample instants (SpeakerFeed);
// whatever it does, fast or slow or not at all, the program's waits are the
// tones' own time. Without a device this is the whole of the sound: silent,
// with the same timing.
//
// The waits do not watch for Ctrl-Break: a wait on a full queue lasts one
// tone at most (27 ms in the scan's burst), and Ctrl-Break takes effect at
// the next printed item or key wait; the normal end after it plays out what
// is queued, which the program keeps short (1.3 s at most).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "console/devices.h"
#include "sound/tone_schedule.h"

namespace quotaman {

class ClockedToneOutput : public ToneOutput {
 public:
  explicit ClockedToneOutput(ToneClock& clock);
  explicit ClockedToneOutput(std::unique_ptr<ToneClock> clock);  // keeps the clock
  ClockedToneOutput(const ClockedToneOutput&) = delete;
  ClockedToneOutput& operator=(const ClockedToneOutput&) = delete;

  void handOver(const Tone& tone) override;
  // Returns once the last tone has ended on the clock and the play-out time
  // after it has passed; at once when that has.
  void drain() override;

  ToneClock& clock() { return clock_; }

  // ---- For a sound device that plays the tones -----------------------------

  // Runs `read` on the schedule, which no hand-over changes meanwhile. For
  // an audio callback: the program's hand-over waits while it runs.
  template <typename Read>
  decltype(auto) withSchedule(Read&& read) const {
    std::lock_guard lock(mutex_);
    return read(static_cast<const ToneSchedule&>(schedule_));
  }
  // Called on the program's thread after every hand-over, with the tone;
  // set it before the first tone.
  void setHandOverListener(std::function<void(const Tone&)> listener) {
    listener_ = std::move(listener);
  }
  // Called on the program's thread at the end of every drain.
  void setDrainListener(std::function<void()> listener) { drainListener_ = std::move(listener); }
  // How long the normal end waits after the last tone has ended: the time a
  // sound device plays behind the clock. 0 (the default) for no device.
  void setPlayOutCycles(std::int64_t cycles) { playOutCycles_.store(cycles); }

  // How far back the schedule keeps played tones, for a device that plays
  // behind the clock: more than any device is allowed to lag.
  static constexpr std::int64_t historyCycles = timerClockCyclesPerSecond;

 private:
  std::unique_ptr<ToneClock> ownClock_;
  ToneClock& clock_;
  mutable std::mutex mutex_;
  ToneSchedule schedule_;
  std::function<void(const Tone&)> listener_;
  std::function<void()> drainListener_;
  std::atomic<std::int64_t> playOutCycles_{0};
};

}  // namespace quotaman
