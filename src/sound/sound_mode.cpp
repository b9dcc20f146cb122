/*
 * Settles how a session's tones are heard and wires it up: environment and screen narrow the
 * requested choice to a mode, and the mode decides which listeners the tone output calls.
 */
#include "sound/sound_mode.h"

#include <utility>

#include "console/console.h"

namespace quotaman {

bool isRemoteSession(const std::function<std::string(const char*)>& variable) {
  return !variable("SSH_CONNECTION").empty() || !variable("SSH_TTY").empty();
}

SoundMode soundModeFor(SoundChoice choice, bool remoteSession, ScreenKind screen) {
  if (choice == SoundChoice::automatic) {
    // Off a terminal the bell chosen here becomes silent in the switch below, so automatic puts no
    // BEL into plain text.
    choice =
        remoteSession || screen == ScreenKind::noTerminal ? SoundChoice::bell : SoundChoice::device;
  }
  switch (choice) {
    case SoundChoice::device:
      return SoundMode::device;
    case SoundChoice::bell:
      return screen == ScreenKind::terminal ? SoundMode::bell : SoundMode::silent;
    case SoundChoice::automatic:
    case SoundChoice::off:
      break;
  }
  return SoundMode::silent;
}

void hookSound(ClockedToneOutput& tones, SoundMode mode, DeviceKeeper* keeper,
               std::function<void()> ringBell) {
  // Emptied first, so that hooking again for another mode leaves no call to an earlier keeper,
  // held by bare pointer.
  tones.setHandOverListener({});
  tones.setDrainListener({});
  if (mode == SoundMode::device && keeper != nullptr) {
    tones.setHandOverListener([keeper](const Tone&) { keeper->tonesHandedOver(); });
    tones.setDrainListener([keeper] { keeper->tonesDrained(); });
  } else if (mode == SoundMode::bell && ringBell) {
    tones.setHandOverListener([ring = std::move(ringBell)](const Tone& tone) {
      if (tone == Console::beepTone) {
        ring();
      }
    });
  }
}

}  // namespace quotaman
