// The menu that picks one of the three reports once the settings stand.
#pragma once

#include "console/console.h"
#include "shared/report_settings.h"

namespace quotaman::ReportMenu {

// Shows the menu and reads the selection into choice. Any number is
// accepted; only 2 and 3 set a report title.
void chooseReport(Console& console, const ReportSettings& settings, ReportChoice& choice);

}  // namespace quotaman::ReportMenu
