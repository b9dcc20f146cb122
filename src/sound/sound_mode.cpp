/*
 * Settles how tones are heard and wires that into the tone output. The choice, the session and the
 * screen give a mode. The mode then becomes listeners, which replace those hooked before.
 */
#include "sound/sound_mode.h"

#include <utility>

#include "console/console.h"
#include "sound/clocked_tone_output.h"
#include "sound/device_keeper.h"

namespace quotaman {

bool isRemoteSession(const std::function<std::string(const char*)>& variable) {
  return !variable("SSH_CONNECTION").empty() || !variable("SSH_TTY").empty();
}

SoundMode soundModeFor(SoundChoice choice, bool remoteSession, ScreenOutput screen) {
  const bool onTerminal = screen == ScreenOutput::Terminal;
  if (choice == SoundChoice::Automatic) {
    // Automatic off a terminal becomes Bell here, and the switch below then turns that into
    // Silent.
    choice = remoteSession || !onTerminal ? SoundChoice::Bell : SoundChoice::Device;
  }
  switch (choice) {
    case SoundChoice::Device:
      return SoundMode::Device;
    case SoundChoice::Bell:
      return onTerminal ? SoundMode::Bell : SoundMode::Silent;
    case SoundChoice::Automatic:
    case SoundChoice::Off:
      break;
  }
  return SoundMode::Silent;
}

void hookSound(ClockedToneOutput& tones, SoundMode mode, DeviceKeeper* keeper,
               std::function<void()> ringBell) {
  // Clearing both first means that Silent, or Device with a null keeper, leaves nothing hooked.
  tones.setHandOverListener({});
  tones.setDrainListener({});
  if (mode == SoundMode::Device && keeper != nullptr) {
    // The listeners hold the bare pointer, so the keeper must outlive them.
    tones.setHandOverListener([keeper](const Tone&) { keeper->tonesHandedOver(); });
    tones.setDrainListener([keeper] { keeper->tonesDrained(); });
  } else if (mode == SoundMode::Bell && ringBell) {
    tones.setHandOverListener([ring = std::move(ringBell)](const Tone& tone) {
      if (tone == Console::beepTone) {
        ring();
      }
    });
  }
}

}  // namespace quotaman
