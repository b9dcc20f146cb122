// What the sound must leave to the run: the run's own files, which a sound
// device told to write into a file must not overwrite, and the
// descriptors the run still needs, which the sound must not take first.
// Either lacking, the tones are silent with the same timing. Adapter:
// stat, getrlimit, /proc/self/fd (fcntl where it is missing), and the
// TIOCGDEV ioctl on the controlling terminal.
//
// ALSA's file plugin (a pcm of type file in an .asoundrc) writes the sound
// into the file it names, truncating it as the device opens: named USERS
// it would overwrite the board's file. The device's chain is looked at
// before it opens (alsa_sound_device.h) and each file it names is checked
// here.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "sound/run_files.h"

namespace quotaman {

// Descriptors kept for a sound device beyond the run's own: a sound
// server's connection takes a socket, event descriptors and shared-memory
// files, and standard error is kept aside while the device is open.
inline constexpr int soundDescriptors = 24;

// Whether the descriptors below `limit` not `inUse` leave the run what it
// still needs and the sound device its own. Pure.
bool leavesDescriptorsToSpare(long limit, long inUse, int stillNeeded);

// The descriptors open now with numbers below `limit` (only those count
// against it: a new descriptor takes the lowest free number).
long descriptorsInUse(long limit);

// The same for this process and its RLIMIT_NOFILE now.
bool soundHasDescriptorsToSpare(int stillNeeded);

// True when writing the file at `path` could reach one of the run's files:
// the board's USERS or the printer's LPT1 (by link, hard link, or a case of
// the name in the board's directory, there or not yet), a file of the
// report (the same file, or its name in its directory, there or not yet),
// a terminal the run
// reads or writes (its standard streams, its controlling terminal), a file
// its standard streams are, or a link that leads nowhere yet.
bool isRunFile(const std::string& path, const RunFiles& files);

}  // namespace quotaman
