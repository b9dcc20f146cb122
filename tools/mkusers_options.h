// The command line of quotaman-mkusers:
//
//   quotaman-mkusers [-C DIR] [-o PATH] [--force] [--text] [LIST]
//   quotaman-mkusers [-C DIR] --random N [--seed S] [-o PATH] [--force] [--text]
//
// Pure: the arguments come in as text; nothing is read, written or entered.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_scanner.h"

namespace quotaman::mkusers {

inline constexpr std::uint64_t largestRandomBoard = 1000000;

struct Options {
  std::vector<std::string> directories;  // -C, entered in turn before anything else
  std::string listPath = "-";            // "-" is standard input
  std::string outputPath = "USERS";      // "-" is standard output
  std::optional<std::uint64_t> randomCount;
  std::uint64_t seed = 1;
  bool force = false;
  bool text = false;
};

enum class Action { Make, ShowUsage, ShowVersion, Refuse };

struct Request {
  Action action = Action::Make;
  Options options;
  std::string refusal;  // for Refuse: the lines for standard error
};

// The arguments after the program's name; a mistake anywhere refuses the
// whole line, otherwise --help wins over --version.
Request parseOptions(std::span<const std::string_view> arguments);

std::string usage();
std::string version();

// Each option is one row (ArgumentScanner::OptionRow), in the order --help
// names them.
struct Reading;
using Option = ArgumentScanner::OptionRow<Reading>;
std::span<const Option> options();

}  // namespace quotaman::mkusers
