// What the sound must leave to the run: the run's own files, which a sound
// device told to write into a file must not overwrite, and the number of
// descriptors the run still opens, which the sound must not take first.
#pragma once

#include <string>
#include <vector>

#include "posix/posix_board_files.h"

namespace quotaman {

// The board's own files, and the descriptors the run opens later: USERS,
// LPT1, each file of the report, and one held for a moment (a directory
// listed, the time zone read), and the terminal session's pipe for the
// signal notes.
struct RunFiles {
  BoardFiles board;
  int descriptorsStillNeeded = 0;
  // The paths of the report's files the run writes (standard output is a
  // stream of the run already).
  std::vector<std::string> reportFiles;
};

}  // namespace quotaman
