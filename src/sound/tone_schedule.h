// The tone queue as a function of time. The PC's music queue played its
// tones back to back from the moment the queue last ran empty, so where
// each tone stands (waiting, playing, played) follows from the time alone:
// the schedule keeps, for every tone handed over, the instant it starts and
// the instant it ends on the program's steady clock. The program's side
// reads from it how many tones wait and when the playing one ends; a sound
// device reads from it what sounds at each of its sample instants. Nothing
// here consumes the tones, so a device that plays too fast or too slowly
// changes nothing about their timing.
//
// Time is counted in cycles of the 1193182 Hz timer clock, the base from
// which every pitch and every duration is made: a unit of 1/32 clock tick
// is exactly 2048 cycles, so tone boundaries fall on whole cycles and a
// device that counts its own samples against the cycles (ToneSampler)
// never drifts against the tones.
//
// Not thread-safe: ClockedToneOutput guards the one schedule of the run.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>

#include "console/devices.h"

namespace quotaman {

inline constexpr std::int64_t timerClockCyclesPerSecond = 1193182;
inline constexpr std::int64_t timerCyclesPerUnit = 65536 / unitsPerTick;  // 2048

// The clock the tones are timed by: a steady clock counted in timer cycles
// from an origin of its own. The program's thread sleeps on it while it
// waits for the tone queue, and a sound device's thread reads it to know
// what should be sounding. SteadyToneClock is the running program's; tests
// have one that only counts and never sleeps.
class ToneClock {
 public:
  virtual ~ToneClock() = default;
  // The time now, in timer cycles. Never runs backwards. Safe from any thread.
  virtual std::int64_t now() = 0;
  // Returns once now() has reached `cycle` (at once when it has).
  virtual void sleepUntil(std::int64_t cycle) = 0;
};

// Stands for "no change ever": the silence after the last tone.
inline constexpr std::int64_t endOfTime = std::numeric_limits<std::int64_t>::max();

// What the speaker does from an instant on.
struct ToneStretch {
  int divider = 0;          // of the 1193182 Hz clock; 0 while the speaker is silent
  std::int64_t cycles = 0;  // until that changes; endOfTime after the last tone
  friend bool operator==(const ToneStretch&, const ToneStretch&) = default;
};

class ToneSchedule {
 public:
  // Puts the tone behind the others, handed over at `now`: it starts where
  // the last one ends, or at `now` when the queue has run empty by then.
  void add(const Tone& tone, std::int64_t now);

  // The tones that have not started at `now`: those queued behind the one
  // playing (the playing one does not count, as on the PC).
  int waitingAt(std::int64_t now) const;
  // When the tone playing at `now` ends; `now` itself when none plays.
  std::int64_t playingEndAt(std::int64_t now) const;
  // When the last tone handed over ends; nothing before the first one.
  bool everPlayed() const { return everPlayed_; }
  std::int64_t end() const { return end_; }

  // What sounds at `cycle` and for how long it goes on unchanged.
  ToneStretch at(std::int64_t cycle) const;

  // Forgets the tones that ended at or before `cycle`: a device that plays
  // behind the program still finds the tones it needs, and a long run does
  // not keep every tone it ever played.
  void forgetUntil(std::int64_t cycle);
  std::size_t size() const { return tones_.size(); }

 private:
  struct Entry {
    int divider = 0;
    std::int64_t start = 0;  // the first cycle it sounds
    std::int64_t end = 0;    // the first cycle after it
  };
  // The first tone that has not ended at `cycle` (ends are in order).
  std::deque<Entry>::const_iterator firstNotEndedAt(std::int64_t cycle) const;

  std::deque<Entry> tones_;  // in order; each starts at or after the end of the one before
  std::int64_t end_ = 0;
  bool everPlayed_ = false;
};

// What a sound device plays: sample k of the device sounds whatever the
// schedule has at the instant firstCycle + k / sampleRateHz seconds. The
// cycles and the samples do not divide evenly (about 24.86 cycles a sample
// at 48 kHz); working every instant out from k itself keeps the rounding
// from adding up over a long run. Rates up to the timer clock's own are
// supported (any audio rate).
class ToneSampler {
 public:
  ToneSampler(int sampleRateHz, std::int64_t firstCycle);

  struct Run {
    int divider = 0;  // 0: silent
    int samples = 0;  // at least 1, at most the maxSamples asked for
    friend bool operator==(const Run&, const Run&) = default;
  };
  // The next run of samples that share one divider.
  Run next(const ToneSchedule& schedule, int maxSamples);

  // The instant of the next sample, in cycles: how far the device has got.
  std::int64_t nextCycle() const { return cycleOfSample(sample_); }
  int sampleRateHz() const { return static_cast<int>(sampleRateHz_); }

 private:
  std::int64_t cycleOfSample(std::int64_t sample) const;

  std::int64_t sampleRateHz_;
  std::int64_t firstCycle_;
  std::int64_t sample_ = 0;  // samples handed out so far
};

}  // namespace quotaman
