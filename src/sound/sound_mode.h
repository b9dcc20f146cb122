// How the tones are heard, chosen for the session (--sound): on the
// machine's sound device, as the terminal's bell, or not at all. Whatever
// the choice, the tones keep their timing exactly: the program's waits are
// the tones' own time on the clock (ClockedToneOutput), and only what is
// heard differs. Pure: the environment comes in through a function.
//
// The speaker of the machine the program runs on is heard by whoever sits
// there; over SSH that is not the sysop, whose terminal has a bell of its
// own. The bell sounds once for each beep (the PC's bell is the beep) and
// not at all for the other tones: the scan's burst of 80 short tones has
// no bell that could play it.
#pragma once

#include <functional>
#include <string>

#include "console/screen_output.h"

namespace quotaman {

class ClockedToneOutput;
class DeviceKeeper;

// What the command line asks for.
enum class SoundChoice {
  Automatic,  // device on a local terminal, bell over SSH or off a terminal
  Device,     // the machine's sound device, where there is one
  Bell,       // the terminal's bell for the beeps, the rest silent
  Off,        // silent
};

// What the run does.
enum class SoundMode { Device, Bell, Silent };

// Whether the session is reached from elsewhere, as far as the environment
// tells: SSH sets SSH_CONNECTION and SSH_TTY. `variable` gives a variable's
// value, empty when unset.
bool isRemoteSession(const std::function<std::string(const char*)>& variable);

// The bell only where the screen is drawn on a terminal.
SoundMode soundModeFor(SoundChoice choice, bool remoteSession, ScreenOutput screen);

// The tones' listeners hooked for the mode: the keeper told of every
// hand-over and of the drain (device; none when no device could be kept),
// or ringBell called once for every beep handed over (bell), or nothing.
// ringBell runs on the program's thread just after the hand-over, so the
// bell comes in order with what the program draws.
void hookSound(ClockedToneOutput& tones, SoundMode mode, DeviceKeeper* keeper,
               std::function<void()> ringBell);

}  // namespace quotaman
