/*
 * Builds the tone output, picks the mode from the environment and screen, and keeps a device only
 * in Device mode; hooking and unhooking both go through hookSound.
 */
#include "sound/speaker.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "sound/alsa_sound_device.h"
#include "sound/clocked_tone_output.h"
#include "sound/device_keeper.h"
#include "sound/posix_steady_tone_clock.h"

namespace quotaman {

namespace {

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from a null pointer, so an unset variable reads as empty.
  return value == nullptr ? "" : value;
}

}  // namespace

Speaker::Speaker(SoundChoice choice, ScreenOutput screen, const RunFiles& runFiles)
    : tones_(std::make_shared<ClockedToneOutput>(std::make_unique<SteadyToneClock>())),
      mode_(soundModeFor(choice, isRemoteSession(environmentVariable), screen)),
      keeper_(mode_ == SoundMode::Device ? keepAlsaSoundDevice(tones_, runFiles) : nullptr) {}

// Defined here because unique_ptr needs the complete DeviceKeeper to delete it.
Speaker::~Speaker() = default;

ToneOutput& Speaker::tones() {
  return *tones_;
}

void Speaker::hook(std::function<void()> ringBell) {
  hookSound(*tones_, mode_, keeper_.get(), std::move(ringBell));
}

void Speaker::unhook() {
  hookSound(*tones_, SoundMode::Silent, nullptr, {});
}

}  // namespace quotaman
