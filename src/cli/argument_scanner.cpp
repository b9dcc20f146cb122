#include "cli/argument_scanner.h"

#include <optional>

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

std::string refusal(std::string_view program, std::string_view mistake) {
  const std::string name(program);
  return name + ": " + std::string(mistake) + "\nTry '" + name + " --help' for more information.\n";
}

}  // namespace quotaman::ArgumentScanner
