// The question-and-answer phase that fills the report settings: the colour
// question during start-up, then the ratio limit, the LOW and NEW security
// levels, the output mode, a summary and the confirmation.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/report_settings.h"

namespace quotaman::SettingsDialog {

inline constexpr float ratioCap = 99;
inline constexpr int retryPauseCount = 1000;

// The six questions, each in the question form, as the screen shows them
// before the question mark.
inline constexpr std::string_view colorQuestion = "Do you want color (Y or N) ";
inline constexpr std::string_view ratioQuestion =
    "example:  entering a 10 trasnlates to a 10:1 ratio ";
inline constexpr std::string_view lowLevelQuestion =
    "example: this user level is restricted from downloading ";
inline constexpr std::string_view newLevelQuestion =
    "example: this user level has limited access until they upload";
inline constexpr std::string_view outputQuestion =
    "Do you want output to Printer, Screen, or Both (P,S,B) ";
inline constexpr std::string_view confirmQuestion = "Are these choices correct (Y or N ) ";

// The answers the colour and the output questions take; any other is asked
// again. Compared whole, case by case: "y " or "Printer" is not taken.
bool acceptsColorAnswer(std::string_view answer);
bool acceptsOutputAnswer(std::string_view answer);

// Asks until the answer is Y, y, N or n; Y or y clears the screen and sets
// bright white on blue.
void askColor(Console& console, ReportSettings& settings);
// Asks the limits and the output, shows the summary and asks for
// confirmation. Returns false when it is answered N or n: the run starts
// over.
bool askSettings(Console& console, ReportSettings& settings);

}  // namespace quotaman::SettingsDialog
