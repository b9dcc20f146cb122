// The screen that names the program after the colour question, shown again
// on every pass through the settings.
#pragma once

#include "console/console.h"
#include "run/report_settings.h"

namespace quotaman {

class TitleScreen {
 public:
  TitleScreen(Console& console, const ReportSettings& settings)
      : console_(console), settings_(settings) {}

  // Clears, shows the title, waits for ENTER and clears again.
  void show();

 private:
  Console& console_;
  const ReportSettings& settings_;
};

}  // namespace quotaman
