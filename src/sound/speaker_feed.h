// What a sound device is given to play: its callback asks for a buffer, and
// the feed renders into it what the tone schedule has at each of its sample
// instants, through a SquareWaveSynth. The device's sample k sounds at the
// instant (first call) + k / rate, so the sound follows the program's
// clock, not the device's appetite:
//
// - The sound is rendered speakerDelay behind the clock: the device is
//   opened beside the run when the first tone is handed over (loading the
//   sound library and opening a device take some 10 to 20 ms), and the
//   delay lets it catch the tone's beginning all the same. A device that
//   opens later than that misses what came before: silence, on time.
// - A device that asks for buffers faster than they are due (one that takes
//   samples instantly, like ALSA's null device) is held back: the callback
//   sleeps until its buffer is no more than speakerLead ahead of its time.
// - A device that falls behind by more than speakerGrace (it stopped asking,
//   stuck in a write to a pipe nobody reads, say) is dropped: the feed plays
//   silence from then on and the keeper closes it. The program never waits
//   for it.
// - Once the schedule has played out, two buffers after the last tone, the
//   feed says so and the keeper closes the device, which then wakes nobody.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "sound/clocked_tone_output.h"
#include "sound/square_wave_synth.h"

namespace quotaman {

inline constexpr std::int64_t speakerDelayCycles = timerClockCyclesPerSecond * 60 / 1000;
inline constexpr std::int64_t speakerLeadCycles = timerClockCyclesPerSecond * 100 / 1000;
inline constexpr std::int64_t speakerGraceCycles = timerClockCyclesPerSecond * 250 / 1000;

// What a device was opened with: 16-bit signed samples in the machine's
// byte order, `channels` interleaved samples to a frame, asked for
// `bufferFrames` frames at a time.
struct SoundFormat {
  int sampleRateHz = 0;
  int channels = 0;
  int bufferFrames = 0;
  friend bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

class SpeakerFeed {
 public:
  enum class State {
    Playing,
    PlayedOut,  // everything handed over has sounded; the device may close
    Dropped,    // fell behind; silent for good
  };

  // `onChange` is called from the device's thread whenever the state
  // changes. The feed is made when the device has opened: a device that
  // does not start asking soon after has fallen behind as well.
  SpeakerFeed(ClockedToneOutput& tones, SoundFormat format, std::function<void()> onChange);
  SpeakerFeed(const SpeakerFeed&) = delete;
  SpeakerFeed& operator=(const SpeakerFeed&) = delete;

  // The device's callback: fills `samples` (whole frames of the format's
  // channels). May sleep, for a device that asks too early.
  void fill(std::span<std::int16_t> samples);

  // ---- From any thread ------------------------------------------------------
  State state() const { return state_.load(); }
  // Whether the device has left what should be sounding at `now` unasked
  // for longer than the grace.
  bool fallenBehind(std::int64_t now) const;
  bool fallenBehindNow() const { return fallenBehind(tones_.clock().now()); }
  // Whether the device has ever asked so early that it was held back: it
  // takes samples faster than they sound.
  bool heldBack() const { return heldBack_.load(); }
  // Drops the device from here on, as one that fell behind, for a device
  // that will not ask again; from the thread that fills.
  void drop();
  int fills() const { return fills_.load(); }
  // The schedule instant of the next sample the device will be given.
  std::int64_t nextCycle() const { return nextCycle_.load(); }

 private:
  ClockedToneOutput& tones_;
  SoundFormat format_;
  std::function<void()> onChange_;
  std::int64_t tailCycles_;               // two buffers
  std::int64_t bufferCycles_;             // one buffer
  std::optional<SquareWaveSynth> synth_;  // made at the first fill
  // The schedule instant of the next sample to render; before the first
  // fill, that of a device asking right at its opening.
  std::atomic<std::int64_t> nextCycle_;
  std::atomic<State> state_{State::Playing};
  std::atomic<int> fills_{0};
  std::atomic<bool> heldBack_{false};
};

}  // namespace quotaman
