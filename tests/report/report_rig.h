// A console on test devices together with the run state the report reads
// and advances, and small builders for expected printer text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_counters.h"
#include "report/report_output.h"
#include "console/report_settings.h"
#include "support/fake_devices.h"

namespace quotaman::testing {

struct ReportRig {
  explicit ReportRig(std::string_view outputLetter, bool colorMode = false, float ratioLimit = 10)
      // Constructed whole, not assigned field by field: GCC 12 at -O3 takes
      // the assignment of a short string for an overlapping copy and warns.
      : settings{colorMode ? "Y" : "N",
                 colorMode,
                 ratioLimit,
                 0,
                 0,
                 OutputMode{std::string(outputLetter)}} {}

  ConsoleRig devices;
  ReportSettings settings;
  ReportChoice choice{1, ""};  // the violators report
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
