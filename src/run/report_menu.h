// The menu that picks one of the three reports once the settings stand.
#pragma once

#include "console/console.h"
#include "run/report_settings.h"

namespace quotaman {

class ReportMenu {
 public:
  ReportMenu(Console& console, const ReportSettings& settings, ReportChoice& choice)
      : console_(console), settings_(settings), choice_(choice) {}

  // Any number is accepted; only 2 and 3 set a report title.
  void chooseReport();

 private:
  Console& console_;
  const ReportSettings& settings_;
  ReportChoice& choice_;
};

}  // namespace quotaman
