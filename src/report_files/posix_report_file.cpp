/*
 * Guards and carries out the writing of a report file. One check resolves the path into a target,
 * then goes through the directory, the board's own files, reserved names and the run's open
 * streams, and returns the first objection in words. It serves the test before the run and is
 * repeated just before a write, which then uses the very target that was checked. Requests for
 * standard output skip these checks and go straight to the descriptor.
 */
#include "report_files/posix_report_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "console/shell_quote.h"
#include "posix/posix_write_all.h"

namespace quotaman {

namespace {

std::string quoted(const std::string& text) {
  return shellQuoted(text);
}

// Drops slashes at the end first, so news/BLT1/ gives BLT1; a path of / alone gives an empty name.
std::string_view lastName(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The run's own stream (standard input, output or error) that is the file
// `existing`, as /dev/stdout, /dev/fd/2 or the file's own name lead there:
// a new file renamed over it would take the stream's file away (a log
// standard error appends to, the text standard output carries).
const char* runStreamOf(const struct stat& existing) {
  constexpr std::array<const char*, 3> names = {"standard input", "standard output",
                                                "standard error"};
  // The index is the descriptor number, so the order of the names matters. Device and inode
  // together identify a file whatever name led to it; a closed descriptor makes fstat fail and is
  // passed over.
  for (int fd = 0; fd < static_cast<int>(names.size()); ++fd) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == existing.st_dev &&
        stream.st_ino == existing.st_ino) {
      return names[static_cast<std::size_t>(fd)];
    }
  }
  return nullptr;
}

// Fills target on the way, for the writer to use afterwards; it is fit for writing only when no
// objection is returned.
std::optional<std::string> refusal(const std::string& path, const BoardFiles& board,
                                   FileTarget& target) {
  if (auto why = fileTargetOf(path, target)) {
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
  // The new file is made in the directory and renamed there, so the directory's own permissions
  // decide: writing to add a name, searching to reach it.
  if (::access(target.directory.c_str(), W_OK | X_OK) != 0) {
    return "the directory " + quoted(target.directory) +
           " cannot be written: " + std::strerror(errno);
  }
  switch (boardFileAt(target.directory, target.name, target.existing ? &*target.existing : nullptr,
                      board)) {
    case BoardFile::Users:
      return "is the board's USERS file";
    case BoardFile::Printer:
      return "is the printer's file " + board.printerName;
    case BoardFile::None:
      break;
  }
  // Another board's files (a node beside this one) by their names, in the
  // name given as in the name it leads to.
  for (const std::string_view name : {std::string_view(target.name), lastName(path)}) {
    // Both names count: a BLT1 that links to users in another directory is refused by its target's
    // name, and a link called users by its own.
    if (sameNameIgnoringCase(name, "USERS")) {
      return "is named as a board's USERS file";
    }
    if (sameNameIgnoringCase(name, board.printerName)) {
      return "is named as a board's printer file " + board.printerName;
    }
  }
  if (target.existing) {
    if (const char* stream = runStreamOf(*target.existing)) {
      return "is the run's " + std::string(stream) +
             ", which it would replace; give - for standard output";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> reportFileRefusal(const std::string& path, const BoardFiles& board) {
  FileTarget target;
  return refusal(path, board, target);
}

std::string reportFileTarget(const std::string& path) {
  FileTarget target;
  if (fileTargetOf(path, target)) {
    return path;
  }
  std::vector<char> real(PATH_MAX + 1);
  if (::realpath(target.directory.c_str(), real.data()) == nullptr) {
    return target.path;
  }
  const std::string directory = real.data();
  // A directory of / already ends in a slash, so the result is /BLT1 and not //BLT1.
  return (directory.ends_with('/') ? directory : directory + "/") + target.name;
}

std::optional<std::string> writeReportFile(const std::string& path, std::string_view bytes,
                                           const BoardFiles& board, TemporaryFile temporary) {
  // The whole text goes to the sink as one piece. The lambda holds just a view, so the caller's
  // bytes must last until the write is over.
  return writeReportFile(
      path, [bytes](const ByteSink& sink) { return sink(bytes); }, board, temporary);
}

std::optional<std::string> writeReportFile(const std::string& path, const FileBytes& bytes,
                                           const BoardFiles& board, TemporaryFile temporary) {
  FileTarget target;
  if (auto why = refusal(path, board, target)) {
    return why;
  }
  // Zero means the file is in place; any other value is an errno number, put into the system's
  // words.
  if (const int error = replaceFile(target, bytes, temporary); error != 0) {
    return std::string(std::strerror(error));
  }
  return std::nullopt;
}

std::optional<std::string> reportFilesRefusal(const std::vector<ReportFileRequest>& files,
                                              const BoardFiles& board, bool outputIsTerminal) {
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
    if (const auto why = reportFileRefusal(file.path, board)) {
      return name + ": " + *why;
    }
    // Resolved paths are compared, so news/../BLT1 and BLT1 count as one file where news is a
    // plain directory.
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

ReportFileWriter::ReportFileWriter(BoardFiles board, bool readerGoneEnds, int outputFd)
    : board_(std::move(board)), readerGoneEnds_(readerGoneEnds), outputFd_(outputFd) {}

std::optional<std::string> ReportFileWriter::write(const ReportFileRequest& file,
                                                   const FileBytes& bytes) {
  if (!file.toStandardOutput()) {
    return writeReportFile(file.path, bytes, board_);
  }
  // False is read as a failed write, and errno has to be looked at before another call can change
  // it.
  if (bytes([this](std::string_view piece) { return writeAll(outputFd_, piece); })) {
    return std::nullopt;
  }
  // Returned as no failure, so the flag alone tells of it; without readerGoneEnds_ the same broken
  // pipe is reported in words like other errors.
  if (errno == EPIPE && readerGoneEnds_) {
    readerGone_ = true;
    return std::nullopt;
  }
  return std::string(std::strerror(errno));
}

}  // namespace quotaman
