#include "cli/command_line.h"

#include <array>

#include "cli/argument_scanner.h"
#include "shared/version.h"

namespace quotaman::CommandLine {

namespace {

constexpr std::string_view programName = "quotaman";

enum OptionIndex : std::size_t { directoryOption, helpOption, versionOption };

constexpr std::array<ArgumentScanner::OptionSpec, 3> optionSpecs = {{
    {"directory", 'C', true},
    {"help", 'h', false},
    {"version", 0, false},
}};

Request refused(std::string_view mistake) {
  Request request;
  request.action = Action::Refuse;
  request.refusal = ArgumentScanner::refusal(programName, mistake);
  return request;
}

}  // namespace

Request parse(std::span<const std::string_view> arguments) {
  const ArgumentScanner::Scan scan = ArgumentScanner::scan(arguments, optionSpecs);
  Request request;
  bool usageAsked = false;
  bool versionAsked = false;
  for (const ArgumentScanner::Item& item : scan.items) {
    if (item.isOperand()) {
      return refused("unexpected argument '" + item.spelling + "'");
    }
    switch (item.spec) {
      case directoryOption:
        request.directories.emplace_back(item.value);
        break;
      case helpOption:
        usageAsked = true;
        break;
      case versionOption:
        versionAsked = true;
        break;
      default:
        break;
    }
  }
  if (!scan.mistake.empty()) {
    return refused(scan.mistake);
  }
  if (usageAsked) {
    request.action = Action::ShowUsage;
  } else if (versionAsked) {
    request.action = Action::ShowVersion;
  }
  return request;
}

std::string usage() {
  return "usage: quotaman [OPTION]...\n"
         "List the callers of a PcBoard 14.0 bulletin board by their ratio of\n"
         "downloads to uploads, on an 80x25 PC screen, on the printer, or both.\n"
         "\n"
         "  -C, --directory DIR  run in DIR, the board's directory\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Files, in the current directory: USERS, the board's user file (read,\n"
         "never changed), and LPT1, the printer (the report is appended to it).\n"
         "Keys: ENTER ends an answer, Backspace or Left arrow rubs out a character,\n"
         "Esc the whole answer, Ctrl-C ends the program.\n"
         "The manual: man quotaman\n";
}

std::string version() {
  return std::string(programName) + " " + std::string(programVersion) + "\n";
}

}  // namespace quotaman::CommandLine
