#include "report/detail_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "report/printer_pager.h"
#include "report/report_listing.h"
#include "report/screen_pager.h"

namespace quotaman {

namespace {

// The items stand under the column header: the record number ends under the
// point of "NO.", the counts under the "L" of "U/L'S" and "D/L'S", the
// level under "LEVEL", the ratio with ":1" in the last four columns of
// "RATIO" and the calls under "TIMES ON". Each item is one item under the
// line-width rule, the numeric fields as much as the texts.
void printItems(Console& console, OutputDevice device, const DetailLineItems& items) {
  std::array<std::string_view, std::tuple_size_v<DetailLineItems>> views;
  std::copy(items.begin(), items.end(), views.begin());
  console.printItems(device, views);
  console.endLine(device);
}

}  // namespace

void DetailLine(const ReportOutput& output, float recordNumber, const UserRecord& record,
                float userRatio) {
  PageCounters& counters = output.counters;
  const OutputMode& mode = output.settings.outputMode;
  // Made once for both outputs: they print the same items.
  const DetailLineItems items = detailLineItems(recordNumber, record, userRatio);

  // Paper first: when the screen then waits for ENTER before its next page,
  // the record that caused the wait is already printed.
  if (mode.printerInUse()) {
    if (counters.printerLine > printerThreshold) {
      PrinterPager::pageBreak(output);
    }
    printItems(output.console, OutputDevice::Printer, items);
    output.console.endLine(OutputDevice::Printer);
    counters.printerLine += printerLinesPerDetailLine;
  }

  if (mode.screenInUse()) {
    if (counters.screenLine == 0 || counters.screenLine > screenThreshold) {
      ScreenPager::pageHeader(output);
    }
    const ReportLines line(output.console);
    printItems(output.console, OutputDevice::Screen, items);
  }
  counters.screenLine += 1;
}

}  // namespace quotaman
