#include "mkusers_options.h"

#include <array>
#include <charconv>

#include "cli/argument_scanner.h"
#include "cli/version.h"
#include "console/shell_quote.h"

namespace quotaman::mkusers {

namespace {

constexpr std::string_view programName = "quotaman-mkusers";

enum OptionIndex : std::size_t {
  DirectoryOption,
  OutputOption,
  ForceOption,
  TextOption,
  RandomOption,
  SeedOption,
  HelpOption,
  VersionOption,
};

constexpr std::array<ArgumentScanner::OptionDefinition, 8> optionDefinitions = {{
    {"directory", 'C', true},
    {"output", 'o', true},
    {"force", 0, false},
    {"text", 0, false},
    {"random", 0, true},
    {"seed", 0, true},
    {"help", 'h', false},
    {"version", 0, false},
}};

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

Request refused(std::string_view mistake, std::string_view suggestion = {}) {
  Request request;
  request.action = Action::Refuse;
  request.refusal = ArgumentScanner::refusal(programName, mistake, suggestion);
  return request;
}

}  // namespace

Request parseOptions(std::span<const std::string_view> arguments) {
  const ArgumentScanner::Scan scan = ArgumentScanner::scan(arguments, optionDefinitions);
  Request request;
  Options& options = request.options;
  std::vector<std::string_view> lists;
  bool usageAsked = false;
  bool versionAsked = false;
  for (const ArgumentScanner::Item& item : scan.items) {
    if (item.isOperand()) {
      if (!lists.empty()) {
        return refused("unexpected argument " + shellQuoted(item.spelling) +
                       ": give one caller list");
      }
      lists.push_back(item.value);
      continue;
    }
    switch (item.option) {
      case DirectoryOption:
        options.directories.emplace_back(item.value);
        break;
      case OutputOption:
        options.outputPath = item.value;
        break;
      case ForceOption:
        options.force = true;
        break;
      case TextOption:
        options.text = true;
        break;
      case RandomOption:
      case SeedOption: {
        const std::optional<std::uint64_t> number = wholeNumber(item.value);
        if (!number) {
          return refused(item.spelling + " needs a whole number, not " + shellQuoted(item.value));
        }
        if (item.option == SeedOption) {
          options.seed = *number;
        } else if (*number > largestRandomBoard) {
          return refused("--random makes at most 1000000 callers");
        } else {
          options.randomCount = *number;
        }
        break;
      }
      case HelpOption:
        usageAsked = true;
        break;
      case VersionOption:
        versionAsked = true;
        break;
      default:
        break;
    }
  }
  if (!scan.mistake.empty()) {
    return refused(scan.mistake, scan.suggestion);
  }
  if (options.randomCount && !lists.empty()) {
    return refused("give a caller list or --random, not both");
  }
  if (!lists.empty()) {
    options.listPath = lists.front();
  }
  if (usageAsked) {
    request.action = Action::ShowUsage;
  } else if (versionAsked) {
    request.action = Action::ShowVersion;
  }
  return request;
}

std::string usage() {
  return "usage: quotaman-mkusers [-C DIR] [-o PATH] [--force] [--text] [LIST]\n"
         "       quotaman-mkusers [-C DIR] --random N [--seed S] [-o PATH] [--force]\n"
         "                        [--text]\n"
         "Write a PcBoard 14.0 USERS file for trying quotaman out, from a caller list\n"
         "(standard input without LIST or with -) or from N random callers.\n"
         "\n"
         "  -C, --directory DIR  work in DIR: LIST and PATH are found from there\n"
         "  -o, --output PATH    write PATH instead of USERS; - is standard output\n"
         "      --force          replace an existing file\n"
         "      --text           write the caller list instead of the records\n"
         "      --random N       N invented callers (at most 1000000)\n"
         "      --seed S         the seed of --random (1 when not given)\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "LIST lines: name | level | times on | uploads | downloads   (# comments)\n"
         "The manual: man quotaman-mkusers\n";
}

std::string version() {
  return versionText(programName);
}

}  // namespace quotaman::mkusers
