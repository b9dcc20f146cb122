/*
 * Renders the tone schedule into the buffers a device asks for, a fixed delay behind the clock.
 * Each fill judges lateness, sleeps if the device is early, renders tones or silence, then
 * publishes position and state. Those are atomics, so other threads can read them without a lock.
 */
#include "sound/speaker_feed.h"

#include <algorithm>
#include <cassert>

namespace quotaman {

namespace {

// Rendered once a device has been dropped: silence, at the same pace.
const ToneSchedule& silence() {
  static const ToneSchedule nothing;
  return nothing;
}

std::int64_t cyclesOfFrames(std::int64_t frames, int sampleRateHz) {
  // Rounds down: 480 frames at 48000 Hz give 11931 cycles.
  return frames * timerClockCyclesPerSecond / sampleRateHz;
}

}  // namespace

SpeakerFeed::SpeakerFeed(ClockedToneOutput& tones, SoundFormat format,
                         std::function<void()> onChange)
    : tones_(tones),
      format_(format),
      onChange_(std::move(onChange)),
      tailCycles_(cyclesOfFrames(2 * std::int64_t{format.bufferFrames}, format.sampleRateHz)),
      bufferCycles_(cyclesOfFrames(format.bufferFrames, format.sampleRateHz)),
      nextCycle_(tones.clock().now() - speakerDelayCycles) {
  assert(format.sampleRateHz > 0 && format.channels > 0 && "an opened device's format");
}

bool SpeakerFeed::fallenBehind(std::int64_t now) const {
  // Construction sets nextCycle_ 60 ms behind the clock, so a device that never fills counts as
  // behind after 250 ms.
  return nextCycle_.load() + speakerDelayCycles + speakerGraceCycles < now;
}

void SpeakerFeed::fill(std::span<std::int16_t> samples) {
  ToneClock& clock = tones_.clock();
  const std::int64_t now = clock.now();
  if (!synth_) {
    synth_.emplace(format_.sampleRateHz, now - speakerDelayCycles);
  }
  // When the buffer's first sample should be heard.
  const std::int64_t due = synth_->nextCycle() + speakerDelayCycles;
  // A Dropped state carries through to the end of the fill, so the device stays silent.
  State next = state_.load();
  if (due + speakerGraceCycles < now) {
    next = State::Dropped;
  }
  const std::size_t frames = samples.size() / static_cast<std::size_t>(format_.channels);
  const std::int64_t lead =
      speakerLeadCycles + std::max(bufferCycles_, cyclesOfFrames(static_cast<std::int64_t>(frames),
                                                                 format_.sampleRateHz));
  if (due > now + lead) {
    heldBack_.store(true);
    // Sleeping comes before rendering, so tones handed over meanwhile are still picked up.
    clock.sleepUntil(due - lead);
  }

  if (next == State::Dropped) {
    synth_->fill(silence(), samples, format_.channels);
  } else {
    const std::int64_t lastEnd = tones_.withSchedule([&](const ToneSchedule& schedule) {
      synth_->fill(schedule, samples, format_.channels);
      return schedule.end();
    });
    // PlayedOut is not final: a later tone moves the schedule's end, and the next fill returns to
    // Playing.
    next = synth_->nextCycle() >= lastEnd + tailCycles_ ? State::PlayedOut : State::Playing;
  }
  nextCycle_.store(synth_->nextCycle());
  fills_.fetch_add(1);
  if (state_.exchange(next) != next && onChange_) {
    onChange_();
  }
}

void SpeakerFeed::drop() {
  // The exchange makes repeated drops notify once. A concurrent fill could overwrite Dropped with
  // its own result, hence the filling thread only.
  if (state_.exchange(State::Dropped) != State::Dropped && onChange_) {
    onChange_();
  }
}

}  // namespace quotaman
