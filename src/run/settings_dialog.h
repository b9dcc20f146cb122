// The question-and-answer phase that fills the report settings: the colour
// question during start-up, then the ratio limit, the LOW and NEW security
// levels, the output mode, a summary and the confirmation.
#pragma once

#include "console/console.h"
#include "run/report_settings.h"

namespace quotaman {

class SettingsDialog {
 public:
  static constexpr float ratioCap = 99;
  static constexpr int retryPauseCount = 1000;

  SettingsDialog(Console& console, ReportSettings& settings)
      : console_(console), settings_(settings) {}

  // Asks until the answer is Y, y, N or n; Y or y clears the screen and sets
  // bright white on blue.
  void askColor();
  // Returns false when the summary is answered N or n: the run starts over.
  bool askSettings();

 private:
  void askOutputMode();
  bool showSummaryAndConfirm();

  Console& console_;
  ReportSettings& settings_;
};

}  // namespace quotaman
