/*
 * Turns the command-line words into one Request that says what to do and with which settings. A
 * constant table holds one row per option, with its names, its help line and a small function that
 * stores its value. The scanner works from definitions derived from that table, and the help text
 * is built from it too. parseOptions runs the row functions in turn over a shared Reading, then
 * settles what only the whole line can decide: conflicts and which action wins.
 */
#include "mkusers_options.h"

#include <array>
#include <charconv>

#include "cli/argument_scanner.h"
#include "cli/version.h"
#include "console/shell_quote.h"

namespace quotaman::mkusers {

namespace {

constexpr std::string_view programName = "quotaman-mkusers";

// from_chars takes no leading blank or sign for an unsigned type, and stop must reach the end:
// "12" gives 12, while "12x", "-1", "" and anything above 64 bits give nullopt.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

// Starts from a fresh Request, so settings read before the mistake are dropped.
Request refused(std::string_view mistake, std::string_view suggestion = {}) {
  Request request;
  request.action = Action::Refuse;
  request.refusal = ArgumentScanner::refusal(programName, mistake, suggestion);
  return request;
}

}  // namespace

// The request as the options read so far have made it, the caller lists
// named, and whether the help or the version is asked for.
struct Reading {
  Request request;
  // Views, not copies; parseOptions copies the name into listPath before it returns.
  std::vector<std::string_view> lists;
  bool usageAsked = false;
  bool versionAsked = false;
};

namespace {

using Item = ArgumentScanner::Item;
using Mistake = std::optional<std::string>;

// Sets number on success and empties it on failure, so a row may dereference it once no mistake
// came back.
Mistake wholeNumberMistake(const Item& item, std::optional<std::uint64_t>& number) {
  number = wholeNumber(item.value);
  if (!number) {
    return item.spelling + " needs a whole number, not " + shellQuoted(item.value);
  }
  return std::nullopt;
}

// The options, one a row, in the order --help names them.
constexpr auto rows = std::to_array<Option>({
    {"directory", 'C', "DIR",
     "  -C, --directory DIR  work in DIR: LIST and PATH are found from there",
     [](const Item& item, Reading& reading) -> Mistake {
       // Appended, so repeated -C options pile up in order; a repeated -o, --random or --seed
       // overwrites the earlier value.
       reading.request.options.directories.emplace_back(item.value);
       return std::nullopt;
     }},
    {"output", 'o', "PATH",
     "  -o, --output PATH    write PATH instead of USERS; - is standard output",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.request.options.outputPath = item.value;
       return std::nullopt;
     }},
    {"force", 0, "", "      --force          replace an existing file",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.options.force = true;
       return std::nullopt;
     }},
    {"text", 0, "", "      --text           write the caller list instead of the records",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.options.text = true;
       return std::nullopt;
     }},
    {"random", 0, "N", "      --random N       N invented callers (at most 1000000)",
     [](const Item& item, Reading& reading) -> Mistake {
       std::optional<std::uint64_t> count;
       if (auto mistake = wholeNumberMistake(item, count)) {
         return mistake;
       }
       // 1000000 passes and 1000001 is refused. The limit is also spelled out in this message and
       // in the help line, so all three must change together. A count of 0 is kept and still
       // selects a random board.
       if (*count > largestRandomBoard) {
         return "--random makes at most 1000000 callers";
       }
       reading.request.options.randomCount = count;
       return std::nullopt;
     }},
    {"seed", 0, "S", "      --seed S         the seed of --random (1 when not given)",
     [](const Item& item, Reading& reading) -> Mistake {
       std::optional<std::uint64_t> seed;
       if (auto mistake = wholeNumberMistake(item, seed)) {
         return mistake;
       }
       reading.request.options.seed = *seed;
       return std::nullopt;
     }},
    {"help", 'h', "", "  -h, --help           show this help and exit",
     [](const Item&, Reading& reading) -> Mistake {
       reading.usageAsked = true;
       return std::nullopt;
     }},
    {"version", 0, "", "      --version        show the version and exit",
     [](const Item&, Reading& reading) -> Mistake {
       reading.versionAsked = true;
       return std::nullopt;
     }},
});

// Derived from rows, which lets parseOptions use an item's option number as an index into rows.
constexpr auto definitions = ArgumentScanner::definitionsOf(rows);

}  // namespace

Request parseOptions(std::span<const std::string_view> arguments) {
  const ArgumentScanner::Scan scan = ArgumentScanner::scan(arguments, definitions);
  Reading reading;
  for (const ArgumentScanner::Item& item : scan.items) {
    if (!item.isOperand()) {
      // A row's mistake returns at once, ahead of any mistake the scanner itself noted.
      if (const auto mistake = rows[item.option].read(item, reading)) {
        return refused(*mistake);
      }
    } else if (reading.lists.empty()) {
      reading.lists.push_back(item.value);
    } else {
      return refused("unexpected argument " + shellQuoted(item.spelling) +
                     ": give one caller list");
    }
  }
  if (!scan.mistake.empty()) {
    return refused(scan.mistake, scan.suggestion);
  }
  Request& request = reading.request;
  Options& options = request.options;
  // Tested before the help and version flags, so --help does not excuse this conflict.
  if (options.randomCount && !reading.lists.empty()) {
    return refused("give a caller list or --random, not both");
  }
  if (!reading.lists.empty()) {
    options.listPath = reading.lists.front();
  }
  if (reading.usageAsked) {
    request.action = Action::ShowUsage;
  } else if (reading.versionAsked) {
    request.action = Action::ShowVersion;
  }
  return request;
}

// The synopsis is written by hand; a new row reaches only the option lines below it.
std::string usage() {
  return "usage: quotaman-mkusers [-C DIR] [-o PATH] [--force] [--text] [LIST]\n"
         "       quotaman-mkusers [-C DIR] --random N [--seed S] [-o PATH] [--force]\n"
         "                        [--text]\n"
         "Write a PcBoard 14.0 USERS file for trying quotaman out, from a caller list\n"
         "(standard input without LIST or with -) or from N random callers.\n"
         "\n" +
         ArgumentScanner::helpLines<Reading>(rows) +
         "\n"
         "LIST lines: name | level | times on | uploads | downloads   (# comments)\n"
         "The manual: man quotaman-mkusers\n";
}

// The span stays valid after the return because rows has static storage.
std::span<const Option> options() {
  return rows;
}

std::string version() {
  return versionText(programName);
}

}  // namespace quotaman::mkusers
