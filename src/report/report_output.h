// What every report operation works on: the console it prints through and
// the run's state it reads and advances. The run driver builds one of these
// once the settings and the report choice are known and hands the same one
// to every report operation; it holds references only, so the operations
// always see the current values and advance the run's own counters.
#pragma once

#include "console/console.h"
#include "report/page_counters.h"
#include "console/report_settings.h"

namespace quotaman {

struct ReportOutput {
  Console& console;
  const ReportSettings& settings;  // colorMode, ratioLimit, outputMode
  const ReportChoice& choice;      // reportTitle
  PageCounters& counters;          // advanced by the pagers and the report lines
};

}  // namespace quotaman
