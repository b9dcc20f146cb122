/*
 * Probes from variables through the device directory and configuration files to server sockets,
 * stopping at the first hit; the overload without arguments runs the same probes on the real
 * process.
 */
#include "sound/posix_sound_presence.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quotaman {

bool soundDeviceMayBeThere(const std::function<std::string(const char*)>& variable,
                           const std::function<bool(const std::string&)>& exists, unsigned userId) {
  for (const char* name :
       {"PULSE_SERVER", "PIPEWIRE_REMOTE", "QUOTAMAN_SOUND_DEVICE", "ALSA_CONFIG_PATH"}) {
    if (!variable(name).empty()) {
      return true;
    }
  }
  if (exists("/dev/snd")) {
    return true;
  }
  const std::string home = variable("HOME");
  std::string config = variable("XDG_CONFIG_HOME");
  // With HOME=/home/u and XDG_CONFIG_HOME empty, config becomes /home/u/.config; with both empty
  // it stays empty.
  if (config.empty() && !home.empty()) {
    config = home + "/.config";
  }
  // An empty base is skipped, or the probe would look for /.asoundrc at the root.
  if ((!home.empty() && exists(home + "/.asoundrc")) ||
      (!config.empty() && exists(config + "/alsa/asoundrc"))) {
    return true;
  }
  std::string runtime = variable("XDG_RUNTIME_DIR");
  if (runtime.empty()) {
    runtime = "/run/user/" + std::to_string(userId);
  }
  for (const std::string& socket :
       {runtime + "/pulse/native", runtime + "/pipewire-0", std::string("/run/pulse/native")}) {
    if (exists(socket)) {
      return true;
    }
  }
  return false;
}

bool soundDeviceMayBeThere() {
  return soundDeviceMayBeThere(
      [](const char* name) {
        const char* value = std::getenv(name);
        // A std::string must not be built from null, so unset reads as empty.
        return std::string(value == nullptr ? "" : value);
      },
      [](const std::string& path) {
        struct stat status {};
        // stat follows links, so a dangling link counts as absent.
        return stat(path.c_str(), &status) == 0;
      },
      static_cast<unsigned>(getuid()));
}

}  // namespace quotaman
