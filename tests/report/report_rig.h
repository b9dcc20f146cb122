// A console on test devices together with the run state the report reads
// and advances, and small builders for callers and expected printer text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/user_record.h"
#include "report/page_counters.h"
#include "report/report_output.h"
#include "run/report_settings.h"
#include "support/fake_devices.h"

namespace quotaman::testing {

struct ReportRig {
  explicit ReportRig(std::string_view outputLetter, bool colorMode = false, float ratioLimit = 10) {
    settings.outputMode.letter = std::string(outputLetter);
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

// A caller as the USERS file stores one: the name padded with blanks to 25
// bytes (a longer text is cut to 25), the counts as signed 16-bit values.
UserRecord makeUser(std::string_view name, int securityLevel, int timesOn, int uploads,
                    int downloads);

// The printer bytes split at each CR LF. The text after the last line end
// is not a line and must be empty; it is returned as a last element only
// when it is not.
std::vector<std::string> printerLines(const std::string& bytes);

// n line ends: n empty printer lines, or the end of a line and n - 1 empty.
std::string lineEnds(int n);

}  // namespace quotaman::testing
