#include "report/report_header.h"

#include <string_view>

#include "console/number_form.h"

namespace quotaman {

namespace {

// Each fixed line is sent as two pieces of 40 and 39 characters, so that it
// is 79 long: one short of the 80-column screen and printer, which keeps the
// line-width rule from ever breaking it and lets every header line take
// exactly one screen row and one printer line.
constexpr std::string_view titleStart = "                           QUOTAMAN  VER";
constexpr std::string_view titleEnd = "SION 2.12                              ";
constexpr std::string_view subtitleStart = "                     Download Violators ";
constexpr std::string_view subtitleEnd = "Report Utility                         ";
constexpr std::string_view ruleStart = "________________________________________";
constexpr std::string_view ruleEnd = "_______________________________________";
constexpr std::string_view columnsStart = " NO.    USER                    U/L'S   ";
constexpr std::string_view columnsEnd = "D/L'S  LEVEL  RATIO   TIMES ON         ";

static_assert(titleStart.size() + titleEnd.size() == 79);
static_assert(subtitleStart.size() + subtitleEnd.size() == 79);
static_assert(ruleStart.size() + ruleEnd.size() == 79);
static_assert(columnsStart.size() + columnsEnd.size() == 79);

void printPieces(Console& console, OutputDevice device, std::string_view start,
                 std::string_view end) {
  const std::string_view pieces[] = {start, end};
  console.printItems(device, pieces);
  console.endLine(device);
}

}  // namespace

void ReportHeader::printTitleLine(const ReportOutput& output, OutputDevice device) {
  printPieces(output.console, device, titleStart, titleEnd);
}

void ReportHeader::printBodyLines(const ReportOutput& output, OutputDevice device) {
  Console& console = output.console;

  // The settings line is the one line whose length varies: a ratio limit
  // with a long number form together with a report title can push its end
  // past column 80, and the line-width rule then carries the time onto a
  // line of its own.
  console.printText(device, "Users Ratio > ");
  console.printNumber(device, output.settings.ratioLimit);
  console.printText(device, ":1");
  console.printText(device, output.choice.reportTitle);
  console.printText(device, "      AS OF ");
  console.printText(device, console.dateText());
  console.printText(device, ", ");
  console.printText(device, console.timeText());
  console.endLine(device);

  printPieces(console, device, subtitleStart, subtitleEnd);
  printPieces(console, device, ruleStart, ruleEnd);
  console.endLine(device);
  printPieces(console, device, columnsStart, columnsEnd);
  console.endLine(device);
}

std::vector<std::string> ReportHeader::settingsLineItems(float ratioLimit,
                                                         std::string_view reportTitle,
                                                         std::string_view dateText,
                                                         std::string_view timeText) {
  return {"Users Ratio > ", numberForm(ratioLimit), ":1", std::string(reportTitle),
          "      AS OF ",   std::string(dateText),  ", ", std::string(timeText)};
}

std::string ReportHeader::columnHeaderText() {
  return std::string(columnsStart) + std::string(columnsEnd);
}

void ReportHeader::print(const ReportOutput& output, OutputDevice device) {
  printTitleLine(output, device);
  printBodyLines(output, device);
}

}  // namespace quotaman
