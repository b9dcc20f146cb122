// The seven-line block that opens every screen page and every printer sheet:
// title, settings with the date and time, subtitle, rule, column header. The
// title line is printed on its own so that the screen pager can give it a
// colour of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Two of the lines, for the files written beside the report: the items of
// the settings line with the given date and time texts, as the header
// prints them, and the column header, 79 long.
std::vector<std::string> settingsLineItems(float ratioLimit, std::string_view reportTitle,
                                           std::string_view dateText, std::string_view timeText);
std::string columnHeaderText();

}  // namespace ReportHeader

}  // namespace quotaman
