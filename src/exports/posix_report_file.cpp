/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. Checking
 * and writing share one path: resolve follows links and splits the result into directory and name,
 * and refusal adds the checks of the directory and of the board's own files. writeReportFile goes
 * through both again before it creates anything, since the disk may have changed after the check
 * at the start. Failures come back as text; an empty optional means success.
 */
#include "exports/posix_report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/shell_quote.h"

namespace quotaman {

namespace {

// Where FILE leads: the path of the file to replace, the directory it is
// in and its name there, and the file's status when it is there.
struct Target {
  std::string path;
  std::string directory;
  std::string name;
  std::optional<struct stat> existing;
};

std::string quoted(const std::string& text) {
  return shellQuoted(text);
}

// FILE followed through its links, or why that cannot be done.
std::optional<std::string> resolve(const std::string& path, Target& target) {
  if (path.empty()) {
    return "is no file name";
  }
  struct stat link {};
  std::string resolved = path;
  // lstat sees the link itself, so a link whose target is gone is refused here instead of passing
  // for a new file.
  if (::lstat(path.c_str(), &link) == 0) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      return "is a link to nowhere: " + std::string(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
      return S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    }
    if (S_ISLNK(link.st_mode)) {
      std::vector<char> real(PATH_MAX + 1);
      if (::realpath(path.c_str(), real.data()) == nullptr) {
        return std::string(std::strerror(errno));
      }
      resolved = real.data();
    }
    target.existing = info;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return std::string(std::strerror(errno));
  }
  // An absent FILE gets here too, with existing left empty, and refusal then judges its directory.
  // "news/BLT1" splits into "news" and "BLT1", "/BLT1" into "/" and "BLT1", and a bare "BLT1" into
  // "." and "BLT1".
  const std::size_t slash = resolved.find_last_of('/');
  target.path = resolved;
  target.directory = slash == std::string::npos ? "."
                     : slash == 0               ? "/"
                                                : resolved.substr(0, slash);
  target.name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
  if (target.name.empty() || target.name == "." || target.name == "..") {
    return "is a directory";
  }
  return std::nullopt;
}

// Also fills target, which the caller may rely on only when no reason is returned.
std::optional<std::string> refusal(const std::string& path, const ReportFileChecks& checks,
                                   Target& target) {
  if (auto why = resolve(path, target)) {
    return why;
  }
  struct stat directory {};
  if (::stat(target.directory.c_str(), &directory) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return "the directory " + quoted(target.directory) + " does not exist";
    }
    return std::string(std::strerror(errno));
  }
  if (!S_ISDIR(directory.st_mode)) {
    return "the directory " + quoted(target.directory) + " does not exist";
  }
  // Making the temporary file and renaming it both change the directory, so write and search
  // permission are needed there; the old file's own write permission is not asked for.
  if (::access(target.directory.c_str(), W_OK | X_OK) != 0) {
    return "the directory " + quoted(target.directory) +
           " cannot be written: " + std::strerror(errno);
  }
  switch (boardFileAt(target.directory, target.name, target.existing ? &*target.existing : nullptr,
                      checks)) {
    case BoardFile::users:
      return "is the board's USERS file";
    case BoardFile::printer:
      return "is the printer's file " + checks.printerName;
    case BoardFile::none:
      break;
  }
  return std::nullopt;
}

bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes; the rest goes in the next turn, and a call
    // interrupted by a signal is repeated. On false, errno still holds the cause for the caller.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

mode_t newFileMode() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> reportFileRefusal(const std::string& path,
                                             const ReportFileChecks& checks) {
  Target target;
  return refusal(path, checks, target);
}

std::string reportFileTarget(const std::string& path) {
  Target target;
  if (resolve(path, target)) {
    return path;
  }
  // Only the directory goes through realpath, as the file itself may not exist yet; resolve has
  // already followed a link in the last part of the path.
  std::vector<char> real(PATH_MAX + 1);
  if (::realpath(target.directory.c_str(), real.data()) == nullptr) {
    return target.path;
  }
  const std::string directory = real.data();
  return (directory.ends_with('/') ? directory : directory + "/") + target.name;
}

std::optional<std::string> writeReportFile(const std::string& path, std::string_view bytes,
                                           const ReportFileChecks& checks) {
  Target target;
  if (auto why = refusal(path, checks, target)) {
    return why;
  }
  // A dot name beside it, which a board's listing of its files skips.
  std::string temporary = target.directory;
  if (!temporary.ends_with('/')) {
    temporary += '/';
  }
  // mkostemp replaces the six X's in place, so temporary then holds the name really used. Staying
  // in the target's directory keeps both names on one file system, which rename needs.
  temporary += "." + target.name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return std::string(std::strerror(errno));
  }
  // Holds the first failure. Later steps are then skipped, except the close, and the value is
  // copied at once because close and unlink may change errno.
  int error = 0;
  // mkostemp creates the file as 0600, so the mode has to be set in either case. The mask 07777
  // drops the file-type bits of st_mode; a new file under umask 027 gets 0640.
  const mode_t mode = target.existing ? (target.existing->st_mode & 07777) : newFileMode();
  if (::fchmod(fd, mode) != 0) {
    error = errno;
  }
  if (error == 0 && target.existing) {
    // Root writing a board user's bulletin keeps it the board's; anyone
    // else cannot give a file away, and the file is then theirs.
    if (::fchown(fd, target.existing->st_uid, target.existing->st_gid) != 0) {
      // Kept as it is: the writer's own.
    }
  }
  if (error == 0 && !writeAllTo(fd, bytes)) {
    error = errno;
  }
  // Flushed before the rename, so that FILE's name is not given to data still waiting to reach the
  // disk.
  if (error == 0 && ::fsync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0 && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return std::string(std::strerror(error));
  }
  return std::nullopt;
}

std::optional<std::string> reportFilesRefusal(const std::vector<ReportFileRequest>& files,
                                              const ReportFileChecks& checks,
                                              bool outputIsTerminal) {
  std::vector<std::string> targets;
  for (const ReportFileRequest& file : files) {
    const std::string name = reportFileName(file);
    if (file.toStandardOutput()) {
      if (outputIsTerminal) {
        return name +
               " is the terminal the screen is drawn on; give a file name, or send standard "
               "output into a file or a pipe";
      }
      continue;
    }
    if (const auto why = reportFileRefusal(file.path, checks)) {
      return name + ": " + *why;
    }
    // Names are compared after resolving, so "BLT1" and "./BLT1" clash even when the file does not
    // exist yet.
    const std::string target = reportFileTarget(file.path);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (targets[i] == target) {
        return name + " is the same file as " + reportFileName(files[i]);
      }
    }
    targets.push_back(target);
  }
  return std::nullopt;
}

}  // namespace quotaman
