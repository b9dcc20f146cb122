// The question-and-answer phase that fills the report settings: the colour
// question during start-up, then the ratio limit, the LOW and NEW security
// levels, the output mode, a summary and the confirmation.
#pragma once

#include "console/console.h"
#include "shared/report_settings.h"

namespace quotaman::SettingsDialog {

inline constexpr float ratioCap = 99;
inline constexpr int retryPauseCount = 1000;

// Asks until the answer is Y, y, N or n; Y or y clears the screen and sets
// bright white on blue.
void askColor(Console& console, ReportSettings& settings);
// Asks the limits and the output, shows the summary and asks for
// confirmation. Returns false when it is answered N or n: the run starts
// over.
bool askSettings(Console& console, ReportSettings& settings);

}  // namespace quotaman::SettingsDialog
