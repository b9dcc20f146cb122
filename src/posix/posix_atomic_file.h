// A file written whole or not at all: beside its name, without a name where
// the file system has such files, and renamed over it when every byte is on
// disk, so a reader of the file sees the old one or the new one, never half
// of one, and a write that fails or is cut short, by a signal too, leaves
// the old file as it was and nothing beside it. The new file keeps the old
// one's permissions and, where it may, its owner; a new one gets 0666 less
// the umask. A name that is a link is followed: the file it leads to is
// replaced and the link stays. Both programs write their files this way:
// the report's files and the USERS maker's.
// Adapter: POSIX lstat, stat, realpath, pathconf, umask, open (O_TMPFILE
// where the file system has it), fchmod, fchown, write, fsync, linkat,
// rename, unlink and pthread_sigmask; Linux getrandom.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quotaman {

// Where a file goes: the path it is renamed to (the file a link leads to),
// the directory of that path and its name there, and the status of the
// file it replaces when there is one.
struct FileTarget {
  std::string path;
  std::string directory;
  std::string name;
  std::optional<struct stat> existing;
};

// The target of `path`, followed through its links, or why it cannot be
// replaced: "is no file name", "is a directory", "is not a regular file",
// "is a link to nowhere: ..." or the system's words.
std::optional<std::string> fileTargetOf(const std::string& path, FileTarget& target);

// The rights of a new file: 0666 less the umask.
mode_t newFileMode();

// The bytes of a file, handed to a sink piece by piece, made as they are
// written; false when they could not be made or the sink refused one
// (errno then says why). They may be asked for twice, should the file be
// made again under a name.
using FilePieces = std::function<bool(const std::function<bool(std::string_view)>& sink)>;

// How the new file is made beside its target before it is renamed over it:
// without a name where the file system has such files (nothing is left
// even by SIGKILL), else, and when asked, under a temporary name with the
// signals that end the program held back until it is in place or gone.
enum class TemporaryFile { Unnamed, Named };

// Writes the file at `target`: 0 when it is in place, else the error
// number; the old file is then untouched and no temporary file is left,
// whatever ends the program meanwhile.
int replaceFile(const FileTarget& target, const FilePieces& bytes,
                TemporaryFile temporary = TemporaryFile::Unnamed);

}  // namespace quotaman
