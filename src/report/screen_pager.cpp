#include "report/screen_pager.h"

#include "console/number_form.h"
#include "report/report_header.h"

namespace quotaman {

void ScreenPager::pageHeader(const ReportOutput& output) {
  Console& console = output.console;
  PageCounters& counters = output.counters;

  counters.screenPage += 1;
  if (counters.screenPage != 1) {
    // The page number lands in the print zone at column 29, so its digit
    // stands in column 30. Whatever is typed before ENTER is thrown away.
    console.printText(OutputDevice::Screen, "Press ENTER for page no. ");
    console.nextZone();
    console.printNumber(OutputDevice::Screen, counters.screenPage);
    console.endLine(OutputDevice::Screen);
    // The prompt itself is a blank: a wait that must be named is named by
    // the line above it, its number without the gap of the print zone.
    console.inputText(pagePrompt, PromptForm::SameLine,
                      "Press ENTER for page no." + numberForm(counters.screenPage));
  }
  console.clearScreen();
  const ReportLines header(console);

  // In colour mode the title is light magenta on blue and the rest yellow
  // on blue, which stays in effect for the lines and prompts after it.
  if (output.settings.colorMode) {
    console.setColors(pcColor::lightMagenta, pcColor::blue);
  }
  ReportHeader::printTitleLine(output, OutputDevice::Screen);
  if (output.settings.colorMode) {
    console.setColors(pcColor::yellow, pcColor::blue);
  }
  ReportHeader::printBodyLines(output, OutputDevice::Screen);

  counters.screenLine = 1;
}

}  // namespace quotaman
