// The menu that picks one of the three reports once the settings stand.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/report_settings.h"

namespace quotaman::ReportMenu {

// The menu's question, in the question form.
inline constexpr std::string_view selectionQuestion = "ENTER YOUR SELECTION  (1,2,3) ";

// Shows the menu and reads the selection into choice. Any number is
// accepted; only 2 and 3 set a report title.
void chooseReport(Console& console, const ReportSettings& settings, ReportChoice& choice);

}  // namespace quotaman::ReportMenu
