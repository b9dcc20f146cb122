#include "report/printer_pager.h"

#include "report/report_header.h"

namespace quotaman {

namespace PrinterPager {

namespace {

void printSheetHeader(const ReportOutput& output) {
  output.console.endLine(OutputDevice::Printer);
  ReportHeader::print(output, OutputDevice::Printer);
  output.counters.printerLine = headerLines;
}

}  // namespace

void firstHeader(const ReportOutput& output) {
  if (!output.settings.outputMode.printerInUse()) {
    return;
  }
  output.console.setPrinterWidth("LPT1:", printerWidth);
  printSheetHeader(output);
}

void pageBreak(const ReportOutput& output) {
  // Lines printerLine + 1 up to 66 are still free on this sheet; none when
  // the count has already reached the end of it.
  for (float line = output.counters.printerLine + 1; line <= sheetLines; ++line) {
    output.console.endLine(OutputDevice::Printer);
  }
  printSheetHeader(output);
}

}  // namespace PrinterPager

}  // namespace quotaman
