// The last output of the run: the printer paper is run out to the top of the
// sheet after next, so the last sheet of the report can be torn off whole.
#pragma once

#include "report/report_output.h"

namespace quotaman {

// Two sheets of 66 lines: the rest of the current sheet and one whole more.
inline constexpr float feedLengthBase = 132;

// Prints 132 - printerLine empty lines when the printer is in use; nothing
// otherwise. printerLine is at most 63 here, so the feed is at least 69.
void FinalPaperFeed(const ReportOutput& output);

}  // namespace quotaman
