/*
 * Turns the optional preset answers into a flat list that pairs each given answer with the exact
 * prompt text it belongs to. The prompts come from the same constants the dialogs print, so a
 * reworded question stays matched.
 */
#include "run/preset_answers.h"

#include "report/report_trailer.h"
#include "report/screen_pager.h"
#include "run/report_menu.h"
#include "run/settings_dialog.h"
#include "run/title_screen.h"

namespace quotaman {

// Tests presence, not content: an empty string counts as an answer, and pages plays no part.
bool PresetAnswers::answersEveryQuestion() const {
  return color && ratioLimit && lowLevel && newLevel && output && confirm && report;
}

std::vector<PromptAnswer> promptAnswers(const PresetAnswers& answers) {
  std::vector<PromptAnswer> byPrompt;
  const auto add = [&](std::string_view prompt, const std::optional<std::string>& answer) {
    // An absent answer adds no entry, while a present but empty one does. With color "Y" and pages
    // alone, the list holds four entries: colour, title, page and trailer.
    if (answer) {
      byPrompt.push_back(PromptAnswer{std::string(prompt), *answer});
    }
  };
  add(SettingsDialog::colorQuestion, answers.color);
  if (answers.color) {
    add(titlePrompt, "");
  }
  add(SettingsDialog::ratioQuestion, answers.ratioLimit);
  add(SettingsDialog::lowLevelQuestion, answers.lowLevel);
  add(SettingsDialog::newLevelQuestion, answers.newLevel);
  add(SettingsDialog::outputQuestion, answers.output);
  add(SettingsDialog::confirmQuestion, answers.confirm);
  add(ReportMenu::selectionQuestion, answers.report);
  if (answers.pages) {
    add(ScreenPager::pagePrompt, "");
    add(trailerPrompt, "");
  }
  return byPrompt;
}

}  // namespace quotaman
