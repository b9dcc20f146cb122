// Where the report stands on the screen page and the printer sheet. The
// counters are single-precision numbers holding whole values, zero at the
// start of the run and never reset.
#pragma once

namespace quotaman {

struct PageCounters {
  float screenPage = 0;   // number of the current screen page
  float screenLine = 0;   // 0 before the first page; 1 + detail lines on the page
  float printerLine = 0;  // lines printed so far on the current sheet
};

}  // namespace quotaman
