// The screen that names the program after the colour question, shown again
// on every pass through the settings.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/report_settings.h"

namespace quotaman {

// The title screen's wait for ENTER, in the plain form.
inline constexpr std::string_view titlePrompt =
    "                           Press ENTER to continue";

// Clears, shows the title (its groups of lines in colours of their own in
// colour mode), waits for ENTER and clears again.
void TitleScreen(Console& console, const ReportSettings& settings);

}  // namespace quotaman
