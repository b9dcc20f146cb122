// Printer sheets. The printer gets no form feed: sheets of 66 lines are kept
// by counting the lines printed in printerLine and filling each sheet with
// empty lines before the next header. Every sheet starts with an empty line
// and the seven header lines, so printerLine is 8 after a header.
#pragma once

#include "report/report_output.h"

namespace quotaman {

namespace PrinterPager {

inline constexpr float sheetLines = 66;
inline constexpr float headerLines = 8;  // the empty line and the seven of the header
inline constexpr int printerWidth = 80;

// The header of the first sheet, printed before any record is read so the
// sheet has it even when nothing is selected. Does nothing when the printer
// is not in use.
void firstHeader(const ReportOutput& output);
// Fills the current sheet up to line 66, then starts the next one with an
// empty line and the header, and sets printerLine to 8.
void pageBreak(const ReportOutput& output);

}  // namespace PrinterPager

}  // namespace quotaman
