// The run of the program from its first to its last action: start-up, the
// colour question, the title screen, the settings with their one way back to
// the start, the report menu, the report itself, the closing screen and the
// end. Every failure after start-up goes to the one error trap here.
#pragma once

#include <string>

#include "console/console.h"
#include "report/page_counters.h"
#include "run/report_settings.h"

namespace quotaman {

class RunDriver {
 public:
  static constexpr int startUpPauseCount = 100;
  // The error number that gets its own line, and the report that every
  // other error ends in: error 19 (a handler that ended without resuming)
  // at the location that marks the end of the trap.
  static constexpr int shelledToDosError = 57;
  static constexpr float unresumedHandlerError = 19;
  static constexpr float trapEndLocation = 5196;

  // boardDirectory is where USERS is looked for: the current directory.
  explicit RunDriver(Console& console, std::string boardDirectory = ".");

  // Runs the whole program. It never returns: it ends by throwing
  // ProgramEnd from the console's normal end.
  [[noreturn]] void run();

  const ReportSettings& settings() const { return settings_; }
  const ReportChoice& choice() const { return choice_; }
  const PageCounters& counters() const { return counters_; }

 private:
  void startUp();
  [[noreturn]] void produceReport();
  [[noreturn]] void errorTrap(const RunError& error);

  Console& console_;
  std::string boardDirectory_;
  ReportSettings settings_;
  ReportChoice choice_;
  PageCounters counters_;
};

}  // namespace quotaman
