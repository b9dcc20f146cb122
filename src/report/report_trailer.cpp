#include "report/report_trailer.h"

#include "console/number_form.h"

namespace quotaman {

namespace {

// Begins with a blank of its own, which follows the blank that ends the number form: 57 gives " 57
// " and then " USER", so two blanks stand between them.
constexpr std::string_view countWords = " USER records scanned.";

void printCountLine(Console& console, OutputDevice device, float recordsScanned) {
  console.printNumber(device, recordsScanned);
  console.printText(device, countWords);
  console.endLine(device);
}

}  // namespace

std::string countLineText(float recordsScanned) {
  return numberForm(recordsScanned) + std::string(countWords);
}

void ReportTrailer(const ReportOutput& output, float recordsScanned) {
  Console& console = output.console;
  const OutputMode& mode = output.settings.outputMode;

  if (mode.screenInUse()) {
    console.printText(OutputDevice::Screen, "________________________________________");
    console.printText(OutputDevice::Screen, "_______________________________________");
    console.endLine(OutputDevice::Screen);
    {
      const ReportLines countLine(console);
      printCountLine(console, OutputDevice::Screen, recordsScanned);
    }
    console.endLine(OutputDevice::Screen);
    // With the screen alone the report is whole once its count line is
    // out; the printer's count line and paper feed are still to come.
    if (!mode.printerInUse()) {
      console.outputIsWhole();
    }
    // Any text typed before ENTER is accepted and ignored.
    console.inputText(trailerPrompt, PromptForm::Question);
  }

  if (mode.printerInUse()) {
    printCountLine(console, OutputDevice::Printer, recordsScanned);
    output.counters.printerLine += 1;
  }
}

}  // namespace quotaman
