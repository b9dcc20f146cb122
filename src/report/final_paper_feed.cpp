/*
 * Feeds empty printer lines after the report; with printerLine at 10, 132 - 10 gives 122 of them.
 */
#include "report/final_paper_feed.h"

namespace quotaman {

void FinalPaperFeed(const ReportOutput& output) {
  if (!output.settings.outputMode.printerInUse()) {
    return;
  }
  const float feedLines = feedLengthBase - output.counters.printerLine;
  for (float line = 1; line <= feedLines; ++line) {
    output.console.endLine(OutputDevice::Printer);
  }
}

}  // namespace quotaman
