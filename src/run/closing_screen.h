// The last screen of a run: a note from the makers and their board.
#pragma once

#include "console/console.h"
#include "console/report_settings.h"

namespace quotaman {

// Clears the screen and shows 21 lines; does not wait. In colour mode the
// board's lines are light magenta on blue, the note above them in the
// colours in effect.
void ClosingScreen(Console& console, const ReportSettings& settings);

}  // namespace quotaman
