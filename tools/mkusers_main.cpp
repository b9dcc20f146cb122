// quotaman-mkusers: writes a USERS file for trying QUOTAMAN out; see
// mkusers_options.h for its command line.
//
// LIST is a caller list (see users_maker.h for its form); without it, or
// with "-", the list is read from standard input. PATH defaults to USERS in
// the current directory, and "-" is standard output. An existing file is
// replaced only with --force: the tool must not wipe a board's real USERS by
// accident. The file is written as the report's files are, whole or not at
// all, an old file's permissions and owner kept and a link followed to the
// file it leads to; a PATH that is no regular file is never replaced.
// --text writes the caller list instead of the records, which shows what a
// random board holds.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/shell_quote.h"
#include "mkusers_options.h"
#include "posix/posix_atomic_file.h"
#include "posix/posix_working_directory.h"
#include "posix/posix_write_all.h"
#include "users_maker.h"

namespace {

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

// All of the bytes to standard output, or the failure said in one line.
int toStandardOutput(const std::string& bytes) {
  if (quotaman::writeAll(STDOUT_FILENO, bytes)) {
    return 0;
  }
  std::cerr << "quotaman-mkusers: standard output: " << std::strerror(errno) << "\n";
  return 1;
}

// Writes the file whole or not at all (posix_atomic_file.h), so that a
// failure never leaves half a USERS behind.
int writeOutput(const quotaman::mkusers::Options& options, const std::string& bytes) {
  if (options.outputPath == "-") {
    return toStandardOutput(bytes);
  }
  struct stat existing {};
  if (!options.force && ::lstat(options.outputPath.c_str(), &existing) == 0) {
    std::cerr << "quotaman-mkusers: " << quotaman::shellQuoted(options.outputPath)
              << " exists; use --force to replace it\n";
    return 1;
  }
  quotaman::FileTarget target;
  std::string why;
  if (auto refusal = quotaman::fileTargetOf(options.outputPath, target)) {
    why = *refusal;
  } else if (const int error =
                 quotaman::replaceFile(target, [&bytes](const auto& sink) { return sink(bytes); });
             error != 0) {
    why = std::strerror(error);
  } else {
    return 0;
  }
  std::cerr << "quotaman-mkusers: cannot write " << quotaman::shellQuoted(options.outputPath)
            << ": " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace mk = quotaman::mkusers;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const mk::Request request = mk::parseOptions(arguments);
  switch (request.action) {
    case mk::Action::ShowUsage:
      return toStandardOutput(mk::usage());
    case mk::Action::ShowVersion:
      return toStandardOutput(mk::version());
    case mk::Action::Refuse:
      std::cerr << request.refusal;
      return 2;
    case mk::Action::Make:
      break;
  }
  const mk::Options& options = request.options;
  if (const auto failure = quotaman::enterDirectories("quotaman-mkusers", options.directories)) {
    std::cerr << *failure;
    return 2;
  }
  std::vector<mk::Caller> callers;
  if (options.randomCount) {
    callers = mk::randomCallers(*options.randomCount, options.seed);
  } else {
    std::string list;
    if (!readAll(options.listPath, list)) {
      std::cerr << "quotaman-mkusers: cannot read " << quotaman::shellQuoted(options.listPath)
                << "\n";
      return 1;
    }
    try {
      callers = mk::parseCallers(list);
    } catch (const mk::DescriptionError& error) {
      std::cerr << quotaman::shellQuoted(options.listPath) << ": " << error.what() << "\n";
      return 1;
    }
  }
  const std::string output =
      options.text ? mk::describeCallers(callers) : mk::makeUsersFile(callers);
  return writeOutput(options, output);
}
