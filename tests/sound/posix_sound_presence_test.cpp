/*
 * Checks the decision whether a sound device may be present, from environment variables and
 * existing paths alone. Each case supplies both as plain data, and two lambdas hand them to
 * soundDeviceMayBeThere in place of the real environment and file system, so the result does not
 * depend on the machine running the test. Either a telling variable or a single known path is
 * enough for a yes.
 */
#include "sound/posix_sound_presence.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace quotaman {
namespace {

TEST(SoundPresence, TheSoundLibraryIsLoadedOnlyWhereADeviceMayBeThere) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> variables;
    std::set<std::string> paths;
    bool mayBeThere;
  };
  // The paths of the session's servers and of the user's configuration are tied to that user: a
  // socket under /run/user/1001 or a file in /home/guest must not count for user 1000 with home
  // /home/sysop.
  const Case cases[] = {
      {"a server or an SSH session: nothing", {{"HOME", "/home/sysop"}}, {"/dev/null"}, false},
      {"ALSA's devices", {}, {"/dev/snd"}, true},
      {"a PulseAudio server of the session",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/run/user/1000/pulse/native"},
       true},
      {"a PipeWire server of the session",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/run/user/1000/pipewire-0"},
       true},
      {"the user's runtime directory without XDG_RUNTIME_DIR",
       {},
       {"/run/user/1000/pulse/native"},
       true},
      {"another user's server",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/run/user/1001/pulse/native"},
       false},
      {"the system-wide PulseAudio server", {}, {"/run/pulse/native"}, true},
      {"PULSE_SERVER names a server", {{"PULSE_SERVER", "tcp:speakers.local"}}, {}, true},
      {"PIPEWIRE_REMOTE names a server", {{"PIPEWIRE_REMOTE", "pipewire-1"}}, {}, true},
      {"QUOTAMAN_SOUND_DEVICE names a device", {{"QUOTAMAN_SOUND_DEVICE", "hw:1"}}, {}, true},
      {"QUOTAMAN_SOUND_DEVICE set empty", {{"QUOTAMAN_SOUND_DEVICE", ""}}, {}, false},
      {"ALSA_CONFIG_PATH names the configuration",
       {{"ALSA_CONFIG_PATH", "/etc/sound.conf"}},
       {},
       true},
      {"the user's .asoundrc", {{"HOME", "/home/sysop"}}, {"/home/sysop/.asoundrc"}, true},
      {"the user's asoundrc among the configuration files",
       {{"HOME", "/home/sysop"}},
       {"/home/sysop/.config/alsa/asoundrc"},
       true},
      {"the asoundrc where XDG_CONFIG_HOME says",
       {{"HOME", "/home/sysop"}, {"XDG_CONFIG_HOME", "/srv/config"}},
       {"/srv/config/alsa/asoundrc"},
       true},
      {"another user's .asoundrc", {{"HOME", "/home/sysop"}}, {"/home/guest/.asoundrc"}, false},
      {"SDL's driver variable is no device of ours", {{"SDL_AUDIODRIVER", "dummy"}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unset variable reads as an empty string, so unset and set empty look the same to the code
    // under test.
    const auto variable = [&](const char* name) {
      const auto found = c.variables.find(name);
      return found == c.variables.end() ? std::string() : found->second;
    };
    const auto exists = [&](const std::string& path) { return c.paths.count(path) > 0; };
    // The 1000 is the user id: with no XDG_RUNTIME_DIR, it leads to /run/user/1000.
    EXPECT_EQ(soundDeviceMayBeThere(variable, exists, 1000), c.mayBeThere);
  }
}

}  // namespace
}  // namespace quotaman
