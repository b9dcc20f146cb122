// Answers to the run's questions given before it starts (on the command
// line), each as the text the sysop would type at its question. They are
// typed at their questions, key by key, through the same entry rules and
// checks as typed keys (console/answering_keyboard.h), so the screens and
// the printer are exactly those of a run typed by hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/answering_keyboard.h"

namespace quotaman {

struct PresetAnswers {
  // The colour question; with it the title screen's ENTER is pressed too.
  std::optional<std::string> color;
  std::optional<std::string> ratioLimit;
  std::optional<std::string> lowLevel;
  std::optional<std::string> newLevel;
  std::optional<std::string> output;
  std::optional<std::string> confirm;  // the summary's question
  std::optional<std::string> report;   // the report menu
  // ENTER at every page prompt and at the trailer's prompt.
  bool pages = false;

  // Every question of the dialog and the menu has its answer, so a run to
  // the report needs no key.
  bool answersEveryQuestion() const;

  friend bool operator==(const PresetAnswers&, const PresetAnswers&) = default;
};

// The answers by the prompt each is typed at. Empty when none is given.
std::vector<PromptAnswer> promptAnswers(const PresetAnswers& answers);

}  // namespace quotaman
