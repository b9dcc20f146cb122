// The screen that names the program after the colour question, shown again
// on every pass through the settings.
#pragma once

#include "console/console.h"
#include "shared/report_settings.h"

namespace quotaman {

// Clears, shows the title (its groups of lines in colours of their own in
// colour mode), waits for ENTER and clears again.
void TitleScreen(Console& console, const ReportSettings& settings);

}  // namespace quotaman
