// The command line split the way Unix tools split it (the conventions of
// getopt_long): long options "--name" and "--name=value", short options
// "-x", clustered "-xy", with a value attached ("-Cdir") or in the next
// argument ("-C dir"); "--" ends the options, and a lone "-" is an operand.
// Long names are matched whole, never by a prefix; an unknown long name one
// or two edits from a real one (a letter added, dropped or changed, or two
// swapped) is named as the likely meaning. Pure: the arguments come in as
// text and the options, operands and the first mistake come out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quotaman::ArgumentScanner {

struct OptionDefinition {
  std::string_view longName;  // without "--"; empty when there is none
  char shortName = 0;         // 0 when there is none
  bool takesValue = false;
};

// One argument as found, in the order given: an option (the index of its
// definition, how it was written, such as "--ratio" or "-C", and its value)
// or an operand (its text, and no definition).
struct Item {
  static constexpr std::size_t operand = static_cast<std::size_t>(-1);
  std::size_t option = operand;
  std::string spelling;    // "--ratio", "-C"; for an operand its text
  std::string_view value;  // within the arguments, which must outlive it
  bool isOperand() const { return option == operand; }
};

struct Scan {
  std::vector<Item> items;  // everything before the first mistake
  std::string mistake;      // "unknown option '--x'"; empty when there is none
  // For an unknown long option near a real one, that one ("--ratio");
  // otherwise empty.
  std::string suggestion;
};

Scan scan(std::span<const std::string_view> arguments,
          std::span<const OptionDefinition> definitions);

// One option as a program keeps it, one row of its table: its names, the
// name of its value (empty when it takes none), its line of --help (empty
// when another row's line names it), and what it sets in the `Reading` the
// program fills as it reads its options, or the mistake in its value.
template <typename Reading>
struct OptionRow {
  std::string_view longName;
  char shortName = 0;
  std::string_view valueName;
  std::string_view help;
  std::optional<std::string> (*read)(const Item& item, Reading& reading) = nullptr;
};

// The rows as the scanner takes them, in their order; an item's option is
// the number of its row.
template <typename Reading, std::size_t count>
constexpr std::array<OptionDefinition, count> definitionsOf(
    const std::array<OptionRow<Reading>, count>& rows) {
  std::array<OptionDefinition, count> definitions;
  for (std::size_t i = 0; i < count; ++i) {
    definitions[i] = {rows[i].longName, rows[i].shortName, !rows[i].valueName.empty()};
  }
  return definitions;
}

// The help lines of the rows that have one, in order, each ending in a line end.
template <typename Reading>
std::string helpLines(std::span<const OptionRow<Reading>> rows) {
  std::string lines;
  for (const OptionRow<Reading>& row : rows) {
    if (!row.help.empty()) {
      lines += row.help;
      lines += '\n';
    }
  }
  return lines;
}

// How many edits make one text the other: characters inserted, deleted or
// replaced, and two neighbours swapped, each one edit.
std::size_t editDistance(std::string_view from, std::string_view to);

// The lines a program writes on standard error for a mistake on its command
// line: "quotaman: unknown option '--x'", then, given a suggestion, "Did you
// mean '--ratio'?", and the hint to --help.
std::string refusal(std::string_view program, std::string_view mistake,
                    std::string_view suggestion = {});

}  // namespace quotaman::ArgumentScanner
