// The seven-line block that opens every screen page and every printer sheet:
// title, settings with the date and time, subtitle, rule, column header. The
// title line is printed on its own so that the screen pager can give it a
// colour of its own.
#pragma once

#include "console/console.h"
#include "report/report_output.h"

namespace quotaman {

namespace ReportHeader {

// Line 1, the title, ended.
void printTitleLine(const ReportOutput& output, OutputDevice device);
// Lines 2 to 7, each ended. The date and time are read from the clock now,
// so a later page shows the time it was printed.
void printBodyLines(const ReportOutput& output, OutputDevice device);
// All seven lines.
void print(const ReportOutput& output, OutputDevice device);

}  // namespace ReportHeader

}  // namespace quotaman
