// The queue between the program and the tone player: the program hands
// tones over, a player consumes them as time passes. It holds up to 32
// waiting tones besides the one playing, as the PC's music queue did.
//
// Time on the consumer side is counted in cycles of the 1193182 Hz timer
// clock, the base from which every pitch and every duration is made: a unit
// of 1/32 clock tick is exactly 2048 cycles, so tone boundaries fall on
// whole cycles and a consumer that keeps its own count in cycles (or in
// samples through ToneSampler) never drifts against the tones.
//
// The consumer never blocks in here except in waitForTone, so an audio
// callback can call playing/advance (or ToneSampler::next) sample by sample
// while its device lock is held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "console/devices.h"

namespace quotaman {

inline constexpr std::int64_t timerClockCyclesPerSecond = 1193182;
inline constexpr std::int64_t timerCyclesPerUnit = 65536 / unitsPerTick;  // 2048

// What the speaker does over a stretch of time.
struct ToneStretch {
  int divider = 0;          // of the 1193182 Hz clock; 0 while the speaker is silent
  std::int64_t cycles = 0;  // how long, in timer clock cycles
  friend bool operator==(const ToneStretch&, const ToneStretch&) = default;
};

class ToneQueue {
 public:
  // ---- The program's side ---------------------------------------------------

  // Puts the tone behind the others. A tone handed over while nothing plays
  // starts playing at once. With 32 tones waiting it waits until the playing
  // tone has ended. After close() it returns at once and queues nothing.
  void handOver(const Tone& tone);
  // Waits until every tone handed over has played, or close().
  void drain();

  // ---- The player's side ----------------------------------------------------

  // The tone playing and the cycles left of it; nothing when the queue is
  // empty and the speaker should be silent.
  std::optional<ToneStretch> playing() const;
  // Moves playback on by at most `cycles`, stopping early where the playing
  // tone ends, and returns the stretch passed over: the tone's divider (0 when
  // nothing was queued: silence for all of `cycles`) and its length. A tone
  // that ends here is removed, which frees its place for a waiting producer,
  // and the next one plays from the following cycle on, without a gap.
  ToneStretch advance(std::int64_t cycles);
  // For a player with a thread of its own: waits until a tone is queued.
  // Returns false once the queue is closed.
  bool waitForTone();

  // Ends the queue: wakes everyone who waits on it; the player's waitForTone
  // returns false from then on.
  void close();

  // ---- For looking on -------------------------------------------------------

  int waitingCount() const;  // tones queued behind the one playing
  // Producers inside handOver or drain waiting for the player.
  int blockedProducers() const;

 private:
  int waitingLocked() const { return tones_.empty() ? 0 : static_cast<int>(tones_.size()) - 1; }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Tone> tones_;         // the front one is playing
  std::int64_t playedCycles_ = 0;  // of the front tone
  int blockedProducers_ = 0;
  bool closed_ = false;
};

// A consumer that counts in samples at a fixed rate, as an audio device does.
// The cycles of the timer clock and the samples do not divide evenly (about
// 24.86 cycles a sample at 48 kHz); sample k plays whatever sounds at the
// instant k / sampleRateHz, which keeps the rounding from adding up over a
// long run. Rates up to the timer clock's own are supported (any audio rate).
class ToneSampler {
 public:
  ToneSampler(ToneQueue& queue, int sampleRateHz);

  struct Run {
    int divider = 0;  // 0: silent
    int samples = 0;  // at least 1, at most the maxSamples asked for
    friend bool operator==(const Run&, const Run&) = default;
  };
  // The next run of samples that share one divider.
  Run next(int maxSamples);

  int sampleRateHz() const { return static_cast<int>(sampleRateHz_); }

 private:
  ToneQueue& queue_;
  std::int64_t sampleRateHz_;
  std::int64_t sample_ = 0;  // samples handed out so far
  std::int64_t cycle_ = 0;   // cycles the queue was advanced by
};

}  // namespace quotaman
