// The last screen of a run: a note from the makers and their board.
#pragma once

#include "console/console.h"
#include "run/report_settings.h"

namespace quotaman {

class ClosingScreen {
 public:
  ClosingScreen(Console& console, const ReportSettings& settings)
      : console_(console), settings_(settings) {}

  // Clears and shows 21 lines; does not wait.
  void show();

 private:
  Console& console_;
  const ReportSettings& settings_;
};

}  // namespace quotaman
