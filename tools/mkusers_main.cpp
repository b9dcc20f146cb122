// quotaman-mkusers: writes a USERS file for trying QUOTAMAN out.
//
//   quotaman-mkusers [-o PATH] [--force] [--text] [LIST]
//   quotaman-mkusers --random N [--seed S] [-o PATH] [--force] [--text]
//
// LIST is a caller list (see users_maker.h for its form); without it, or
// with "-", the list is read from standard input. PATH defaults to USERS in
// the current directory, and "-" is standard output. An existing file is
// replaced only with --force: the tool must not wipe a board's real USERS by
// accident. --text writes the caller list instead of the records, which
// shows what a random board holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "users_maker.h"

namespace {

constexpr const char* usage =
    "usage: quotaman-mkusers [-o PATH] [--force] [--text] [LIST]\n"
    "       quotaman-mkusers --random N [--seed S] [-o PATH] [--force] [--text]\n"
    "LIST lines: name | level | times on | uploads | downloads   (# comments)\n";

struct Options {
  std::string listPath = "-";
  std::string outputPath = "USERS";
  std::optional<std::uint64_t> randomCount;
  std::uint64_t seed = 1;
  bool force = false;
  bool text = false;
};

bool parseCount(const char* text, std::uint64_t& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return *text != '\0' && error == std::errc{} && stop == end;
}

// Returns an exit status when the program is to stop at once.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string> lists;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "-h" || arg == "--help") {
      std::cout << usage;
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      const char* path = value();
      if (path == nullptr) {
        std::cerr << "quotaman-mkusers: -o needs a path\n" << usage;
        return 2;
      }
      options.outputPath = path;
    } else if (arg == "--random" || arg == "--seed") {
      const char* number = value();
      std::uint64_t parsed = 0;
      if (number == nullptr || !parseCount(number, parsed)) {
        std::cerr << "quotaman-mkusers: " << arg << " needs a whole number\n" << usage;
        return 2;
      }
      if (arg == "--random") {
        if (parsed > 1000000) {
          std::cerr << "quotaman-mkusers: at most 1000000 random callers\n";
          return 2;
        }
        options.randomCount = parsed;
      } else {
        options.seed = parsed;
      }
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--text") {
      options.text = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::cerr << "quotaman-mkusers: unknown option " << arg << "\n" << usage;
      return 2;
    } else {
      lists.push_back(arg);
    }
  }
  if (lists.size() > 1 || (options.randomCount && !lists.empty())) {
    std::cerr << "quotaman-mkusers: give one caller list, or --random\n" << usage;
    return 2;
  }
  if (!lists.empty()) {
    options.listPath = lists.front();
  }
  return std::nullopt;
}

bool readAll(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool writeAllTo(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes into a temporary file beside the target and renames it into
// place, so that a failure never leaves half a USERS behind.
int writeOutput(const Options& options, const std::string& bytes) {
  if (options.outputPath == "-") {
    return writeAllTo(STDOUT_FILENO, bytes) ? 0 : 1;
  }
  struct stat existing {};
  if (!options.force && ::lstat(options.outputPath.c_str(), &existing) == 0) {
    std::cerr << "quotaman-mkusers: " << options.outputPath
              << " exists; use --force to replace it\n";
    return 1;
  }
  std::string temporary = options.outputPath + ".mkusers-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    std::cerr << "quotaman-mkusers: cannot write beside " << options.outputPath << ": "
              << std::strerror(errno) << "\n";
    return 1;
  }
  temporary = name.data();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAllTo(fd, bytes);
  int reason = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && ::rename(temporary.c_str(), options.outputPath.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    std::cerr << "quotaman-mkusers: cannot write " << options.outputPath << ": "
              << std::strerror(reason) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace mk = quotaman::mkusers;
  Options options;
  if (const std::optional<int> status = parseOptions(argc, argv, options)) {
    return *status;
  }
  std::vector<mk::Caller> callers;
  if (options.randomCount) {
    callers = mk::randomCallers(*options.randomCount, options.seed);
  } else {
    std::string list;
    if (!readAll(options.listPath, list)) {
      std::cerr << "quotaman-mkusers: cannot read " << options.listPath << "\n";
      return 1;
    }
    try {
      callers = mk::parseCallers(list);
    } catch (const mk::DescriptionError& error) {
      std::cerr << options.listPath << ": " << error.what() << "\n";
      return 1;
    }
  }
  const std::string output =
      options.text ? mk::describeCallers(callers) : mk::makeUsersFile(callers);
  return writeOutput(options, output);
}
