// A console on test devices together with the run state the report reads
// and advances, and small builders for expected printer text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/page_counters.h"
#include "report/report_output.h"
#include "shared/report_settings.h"
#include "support/fake_devices.h"

namespace quotaman::testing {

struct ReportRig {
  explicit ReportRig(std::string outputLetter, bool colorMode = false, float ratioLimit = 10) {
    settings.outputMode.letter = std::move(outputLetter);
    settings.colorMode = colorMode;
    settings.colorAnswer = colorMode ? "Y" : "N";
    settings.ratioLimit = ratioLimit;
    choice.reportKind = 1;
  }

  ConsoleRig devices;
  ReportSettings settings;
  ReportChoice choice;
  PageCounters counters;
  ReportOutput output{devices.console, settings, choice, counters};
};

// The printer bytes split at each CR LF. The text after the last line end
// is not a line and must be empty; it is returned as a last element only
// when it is not.
std::vector<std::string> printerLines(const std::string& bytes);

// n line ends: n empty printer lines, or the end of a line and n - 1 empty.
std::string lineEnds(int n);

}  // namespace quotaman::testing
