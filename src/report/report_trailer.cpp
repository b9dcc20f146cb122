#include "report/report_trailer.h"

namespace quotaman {

namespace {

void printCountLine(Console& console, OutputDevice device, float recordsScanned) {
  console.printNumber(device, recordsScanned);
  console.printText(device, " USER records scanned.");
  console.endLine(device);
}

}  // namespace

void ReportTrailer(const ReportOutput& output, float recordsScanned) {
  Console& console = output.console;
  const OutputMode& mode = output.settings.outputMode;

  if (mode.screenInUse()) {
    console.printText(OutputDevice::Screen, "________________________________________");
    console.printText(OutputDevice::Screen, "_______________________________________");
    console.endLine(OutputDevice::Screen);
    printCountLine(console, OutputDevice::Screen, recordsScanned);
    console.endLine(OutputDevice::Screen);
    // Any text typed before ENTER is accepted and ignored.
    console.inputText(trailerPrompt, PromptForm::Question);
  }

  if (mode.printerInUse()) {
    printCountLine(console, OutputDevice::Printer, recordsScanned);
    output.counters.printerLine += 1;
  }
}

}  // namespace quotaman
