// The answers of the settings dialog and the report menu: the values every
// later phase of the run reads. They live for the whole run and are only
// ever overwritten by a new answer.
#pragma once

#include <string>

#include "console/report_kind.h"

namespace quotaman {

// The letter typed at the output question, kept exactly as typed. Only P, S
// and B in either case are ever accepted.
struct OutputMode {
  std::string letter;
  bool printerInUse() const { return letter != "S" && letter != "s"; }
  bool screenInUse() const { return letter != "P" && letter != "p"; }
};

struct ReportSettings {
  std::string colorAnswer;  // "Y", "y", "N" or "n"
  bool colorMode = false;   // the answer was "Y" or "y"
  float ratioLimit = 0;     // as typed, capped at 99
  float lowLevel = 0;
  float newLevel = 0;
  OutputMode outputMode;
};

struct ReportChoice {
  ReportKind reportKind = 0;
  std::string reportTitle;  // empty for the violators report
};

}  // namespace quotaman
