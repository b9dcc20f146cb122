// One line of the report for one selected caller, on the printer and then on
// the screen, as the output mode asks; each device gets a new sheet or page
// first when the current one is full.
#pragma once

#include "records/user_record.h"
#include "report/report_output.h"

namespace quotaman {

// A sheet is full once printerLine has passed 60: the header takes lines 1
// to 8 and each detail line two more (the line and an empty one), so 27
// detail lines fill rows 9 to 62 and the 28th goes onto the next sheet.
inline constexpr float printerThreshold = 60;
inline constexpr float printerLinesPerDetailLine = 2;
// A screen page holds 15 detail lines under the header.
inline constexpr float screenThreshold = 15;

// Prints the line of record recordNumber with its ratio. The items follow
// one another with nothing between them but the fixed blanks, so a value too
// wide for its field (a ratio of 100 or more, a count beyond four places)
// shifts the rest of the line to the right instead of being cut.
// screenLine advances even when the screen is not in use.
void DetailLine(const ReportOutput& output, float recordNumber, const UserRecord& record,
                float userRatio);

}  // namespace quotaman
