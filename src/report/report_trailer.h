// The end of the report body: how many records the scan read, on the screen
// under a rule with a wait for ENTER, and on the printer.
#pragma once

#include <string>
#include <string_view>

#include "report/report_output.h"

namespace quotaman {

// The screen's last prompt of the report, in the question form.
inline constexpr std::string_view trailerPrompt = "press ENTER to continue";

// The count line's text: " 57  USER records scanned.".
std::string countLineText(float recordsScanned);

// Prints the count of records scanned. It follows the last detail line on
// the same page and sheet without any page check; with both outputs in use
// the printer's count line comes only after ENTER at the screen prompt.
void ReportTrailer(const ReportOutput& output, float recordsScanned);

}  // namespace quotaman
