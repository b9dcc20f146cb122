#include "cli/argument_scanner.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/shell_quote.h"

namespace quotaman::ArgumentScanner {

namespace {

// An argument in a message: quoted and escaped, whatever bytes it holds.
std::string quoted(std::string_view text) {
  return shellQuoted(text);
}

std::optional<std::size_t> findLong(std::span<const OptionDefinition> definitions,
                                    std::string_view name) {
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    if (!definitions[i].longName.empty() && definitions[i].longName == name) {
      return i;
    }
  }
  return std::nullopt;
}

// The defined long name nearest to an unknown one, when it is at most two
// edits away and the edits do not make up the whole of what was typed
// ("--ab" is no "--low"); of two as near, the first defined.
std::optional<std::string_view> nearestLong(std::span<const OptionDefinition> definitions,
                                            std::string_view name) {
  constexpr std::size_t mostEdits = 2;
  std::optional<std::string_view> nearest;
  std::size_t nearestEdits = mostEdits + 1;
  for (const OptionDefinition& definition : definitions) {
    if (definition.longName.empty()) {
      continue;
    }
    const std::size_t edits = editDistance(name, definition.longName);
    if (edits < nearestEdits && edits < name.size()) {
      nearest = definition.longName;
      nearestEdits = edits;
    }
  }
  return nearest;
}

std::optional<std::size_t> findShort(std::span<const OptionDefinition> definitions, char name) {
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    if (definitions[i].shortName != 0 && definitions[i].shortName == name) {
      return i;
    }
  }
  return std::nullopt;
}

class Scanner {
 public:
  Scanner(std::span<const std::string_view> arguments,
          std::span<const OptionDefinition> definitions)
      : arguments_(arguments), definitions_(definitions) {}

  Scan run() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && result_.mistake.empty();) {
      const std::string_view argument = arguments_[next_++];
      if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
        result_.items.push_back(Item{Item::operand, std::string(argument), argument});
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument.starts_with("--")) {
        longOption(argument);
      } else {
        shortOptions(argument);
      }
    }
    return std::move(result_);
  }

 private:
  void longOption(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view spelling = argument.substr(0, equals);
    const std::optional<std::size_t> option = findLong(definitions_, spelling.substr(2));
    if (!option) {
      result_.mistake = "unknown option " + quoted(argument);
      if (const auto nearest = nearestLong(definitions_, spelling.substr(2))) {
        result_.suggestion = "--" + std::string(*nearest);
      }
      return;
    }
    if (equals != std::string_view::npos) {
      if (!definitions_[*option].takesValue) {
        result_.mistake = "option " + quoted(spelling) + " takes no value";
        return;
      }
      result_.items.push_back(Item{*option, std::string(spelling), argument.substr(equals + 1)});
      return;
    }
    take(*option, std::string(spelling));
  }

  // "-hC dir", "-Cdir": each letter an option until one that takes a value,
  // which takes the rest of the argument or, when nothing is left, the next.
  void shortOptions(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const std::string spelling{'-', argument[at]};
      const std::optional<std::size_t> option = findShort(definitions_, argument[at]);
      if (!option) {
        result_.mistake = "unknown option " + quoted(spelling);
        return;
      }
      if (definitions_[*option].takesValue) {
        if (at + 1 < argument.size()) {
          result_.items.push_back(Item{*option, spelling, argument.substr(at + 1)});
        } else {
          take(*option, spelling);
        }
        return;
      }
      result_.items.push_back(Item{*option, spelling, {}});
    }
  }

  // An option whose value, if it takes one, is the next argument.
  void take(std::size_t option, const std::string& spelling) {
    if (!definitions_[option].takesValue) {
      result_.items.push_back(Item{option, spelling, {}});
      return;
    }
    if (next_ >= arguments_.size()) {
      result_.mistake = "option " + quoted(spelling) + " needs a value";
      return;
    }
    result_.items.push_back(Item{option, spelling, arguments_[next_++]});
  }

  std::span<const std::string_view> arguments_;
  std::span<const OptionDefinition> definitions_;
  std::size_t next_ = 0;
  Scan result_;
};

}  // namespace

Scan scan(std::span<const std::string_view> arguments,
          std::span<const OptionDefinition> definitions) {
  return Scanner(arguments, definitions).run();
}

std::size_t editDistance(std::string_view from, std::string_view to) {
  // The optimal string alignment distance, by rows of the usual table:
  // row i holds the edits that make the first i characters of `from` into
  // each beginning of `to`; a swap looks back two rows.
  const std::size_t width = to.size() + 1;
  std::vector<std::size_t> beforeLast(width), last(width), current(width);
  for (std::size_t j = 0; j < width; ++j) {
    last[j] = j;
  }
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t replace = last[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
      current[j] = std::min({last[j] + 1, current[j - 1] + 1, replace});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        current[j] = std::min(current[j], beforeLast[j - 2] + 1);
      }
    }
    std::swap(beforeLast, last);
    std::swap(last, current);
  }
  return last[to.size()];
}

std::string refusal(std::string_view program, std::string_view mistake,
                    std::string_view suggestion) {
  const std::string name(program);
  std::string lines = name + ": " + std::string(mistake) + "\n";
  if (!suggestion.empty()) {
    lines += "Did you mean ";
    lines += quoted(suggestion);
    lines += "?\n";
  }
  return lines + "Try '" + name + " --help' for more information.\n";
}

}  // namespace quotaman::ArgumentScanner
