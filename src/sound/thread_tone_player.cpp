#include "sound/thread_tone_player.h"

namespace quotaman {

namespace {

// The length of `cycles` timer cycles as a steady-clock duration. Deadlines
// are always worked out from the cycles played since the player started
// the run of tones, never by adding up rounded lengths, so they do not drift.
std::chrono::steady_clock::duration durationOf(std::int64_t cycles) {
  const std::chrono::duration<double> seconds(static_cast<double>(cycles) /
                                              static_cast<double>(timerClockCyclesPerSecond));
  return std::chrono::round<std::chrono::steady_clock::duration>(seconds);
}

}  // namespace

TimedToneOutput::TimedToneOutput() : TimedToneOutput(nullSpeaker_) {}

TimedToneOutput::TimedToneOutput(Speaker& speaker)
    : speaker_(speaker), player_([this] { play(); }) {}

TimedToneOutput::~TimedToneOutput() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  queue_.close();
  player_.join();
}

void TimedToneOutput::handOver(const Tone& tone) {
  queue_.handOver(tone);
}

void TimedToneOutput::drain() {
  queue_.drain();
  // The queue is empty once the last tone has ended; the player silences the
  // speaker right after that.
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || silent_; });
}

void TimedToneOutput::play() {
  while (queue_.waitForTone()) {
    // A run of tones played back to back: each starts exactly where the one
    // before ended, however late this thread wakes.
    const SteadyClock::time_point runStart = SteadyClock::now();
    std::int64_t playedCycles = 0;
    noteSilent(false);
    while (const std::optional<ToneStretch> tone = queue_.playing()) {
      speaker_.start(tone->divider);
      playedCycles += tone->cycles;
      if (!sleepUntil(runStart + durationOf(playedCycles))) {
        speaker_.silence();
        return;
      }
      queue_.advance(tone->cycles);
    }
    speaker_.silence();
    noteSilent(true);
  }
  speaker_.silence();
}

bool TimedToneOutput::sleepUntil(SteadyClock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_until(lock, deadline, [&] { return stopping_; });
}

void TimedToneOutput::noteSilent(bool silent) {
  {
    std::lock_guard lock(mutex_);
    silent_ = silent;
  }
  changed_.notify_all();
}

}  // namespace quotaman
