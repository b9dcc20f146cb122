// Whether a sound device may be there, told without loading any sound
// library: ALSA's devices (/dev/snd), a PulseAudio or PipeWire server's
// socket in the user's runtime directory or the system's, or a variable
// that names a server (PULSE_SERVER, PIPEWIRE_REMOTE) or SDL's driver
// (SDL_AUDIODRIVER, which the user sets to choose one). Without any of
// them the program loads no audio library and runs silently: a server or an
// SSH session saves the 50 libraries SDL brings along. Adapter: getenv,
// getuid and stat.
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
