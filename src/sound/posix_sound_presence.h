// Whether a sound device may be there, told without loading any sound
// library: ALSA's devices (/dev/snd), a PulseAudio or PipeWire server's
// socket in the user's runtime directory or the system's, a variable that
// names a server (PULSE_SERVER, PIPEWIRE_REMOTE) or a device
// (QUOTAMAN_SOUND_DEVICE), or the user's own ALSA configuration, which may
// define a device of any kind (~/.asoundrc, $XDG_CONFIG_HOME/alsa/asoundrc,
// the files ALSA_CONFIG_PATH names). Without any of them the program loads
// no audio library and runs silently. Adapter: getenv, getuid and stat.
#pragma once

#include <functional>
#include <string>

namespace quotaman {

// The rule, over the environment and the file system as the two functions
// see them: `variable` gives a variable's value (empty when unset) and
// `exists` whether something is at a path.
bool soundDeviceMayBeThere(const std::function<std::string(const char*)>& variable,
                           const std::function<bool(const std::string&)>& exists, unsigned userId);

// The same for this process.
bool soundDeviceMayBeThere();

}  // namespace quotaman
