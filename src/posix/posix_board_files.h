// The board's own files, USERS and the printer's LPT1, as another file the
// program writes must never be: the report's files (a bulletin, a CSV or
// JSON file) and a file a sound library is told to write. Adapter: stat.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace quotaman {

struct BoardFiles {
  // Whether the file of that device and inode is the board's USERS: the
  // same check the printer asks of the USERS file.
  std::function<bool(dev_t, ino_t)> isUsersFile;
  // The board's directory and the printer's file name in it.
  std::string boardDirectory = ".";
  std::string printerName = "LPT1";
};

enum class BoardFile { None, Users, Printer };

// Whether two names are the same but for the case of their ASCII letters:
// the board's files come from a system that ignores case in names.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// Which of the board's files the file `name` in `directory` is: by its
// device and inode when it is there (`existing`, its status, or null), or by
// the name of either in any case when `directory` is the board's own, there
// or not yet (the program makes USERS when it is missing, and on a file
// system that ignores case the name is that file).
BoardFile boardFileAt(const std::string& directory, std::string_view name,
                      const struct stat* existing, const BoardFiles& files);

}  // namespace quotaman
