/*
 * Loads small files whole into memory and turns the first failure into one line for standard
 * error. The names file, header and footer are read in that order through the same bounded reader,
 * where an empty failure text means success. A failure stops the later reads, but what was already
 * stored in the exemption and the dress stays there.
 */
#include "cli/posix_read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/shell_quote.h"
#include "run/run_ending.h"

namespace quotaman {

CommandLine::FileText readSettingsFile(const std::string& path) {
  // Not blocking at the open: a FIFO with no writer would wait there.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return {{}, std::strerror(errno)};
  }
  CommandLine::FileText result;
  struct stat status {};
  // Asked of the open descriptor, not the path, so the file checked is the one read below.
  if (fstat(fd, &status) != 0) {
    result.failure = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    result.failure = "not a regular file";
  } else if (static_cast<unsigned long long>(status.st_size) > mostSettingsFileBytes) {
    result.failure = "larger than 1 MiB";
  }
  char buffer[16384];
  while (result.failure.empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      // A signal came before any byte was read; the same read is tried again.
      continue;
    }
    if (got < 0) {
      result.failure = std::strerror(errno);
    } else if (got == 0) {
      break;
    } else if (result.text.size() + static_cast<std::size_t>(got) > mostSettingsFileBytes) {
      // The file can grow after fstat, so the sum is checked before appending: 1,040,000 bytes
      // held and 16,384 more make 1,056,384, over 1,048,576. Exactly 1,048,576 still passes.
      result.failure = "larger than 1 MiB";
    } else {
      result.text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  // A read that fails midway leaves no partial text beside its failure.
  if (!result.failure.empty()) {
    result.text.clear();
  }
  return result;
}

std::optional<std::string> readRunFiles(const CommandLine::Request& request,
                                        CallerExemption& exemption, BulletinDress& dress) {
  exemption.addLevels(request.exemptLevels);
  const auto read = [](std::string_view option, const std::string& path,
                       std::string& text) -> std::optional<std::string> {
    CommandLine::FileText file = readSettingsFile(path);
    if (!file.failure.empty()) {
      return programLine(std::string(option) + " " + shellQuoted(path) + ": " + file.failure);
    }
    text = std::move(file.text);
    return std::nullopt;
  };
  if (request.exemptNamesPath) {
    std::string names;
    if (auto failure = read("--exempt-names", *request.exemptNamesPath, names)) {
      return failure;
    }
    exemption.addNames(names);
  }
  // An empty path means no file here, whereas the names path above is optional, so an empty one
  // given there is still opened.
  if (!dress.headerPath.empty()) {
    if (auto failure = read("--bulletin-header", dress.headerPath, dress.header)) {
      return failure;
    }
  }
  if (!dress.footerPath.empty()) {
    if (auto failure = read("--bulletin-footer", dress.footerPath, dress.footer)) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace quotaman
