// The run of the program from its first to its last action: start-up, the
// colour question, the title screen, the settings with their one way back to
// the start, the report menu, the report itself, the closing screen and the
// end. Every failure after start-up goes to the one error trap here.
#pragma once

#include "console/console.h"
#include "console/report_settings.h"
#include "console/run_error.h"
#include "records/caller_exemption.h"
#include "records/users_file_port.h"
#include "report/page_counters.h"
#include "report/report_listing.h"

namespace quotaman {

class RunDriver {
 public:
  static constexpr int startUpPauseCount = 100;
  // The location number that marks the end of the error trap, the one
  // place where error 19 (a handler that ended without resuming) arises.
  static constexpr float trapEndLocation = 5196;

  // usersFile is the board's USERS file, opened only after the report menu.
  // A listener, when there is one, is told the selected callers once the
  // scan has ended; only then are they collected.
  RunDriver(Console& console, UsersFilePort& usersFile, ReportListener* listener = nullptr);
  // The same, with the callers an exemption names left out of the report and
  // the listing alike, and counted in the listing.
  RunDriver(Console& console, UsersFilePort& usersFile, ReportListener* listener,
            const CallerExemption* exemption);

  // Runs the whole program and gives back how it ended: the end of the
  // complete report, or the ProgramEnd the console's normal end threw where
  // the run stopped (Ctrl-Break, keys that ran out, an error).
  [[nodiscard]] ProgramEnd run();

  const ReportSettings& settings() const { return settings_; }
  const ReportChoice& choice() const { return choice_; }
  const PageCounters& counters() const { return counters_; }

 private:
  void startUp();
  ProgramEnd produceReport();
  [[noreturn]] void errorTrap(const RunError& error);

  Console& console_;
  UsersFilePort& usersFilePort_;
  ReportListener* listener_;
  const CallerExemption* exemption_ = nullptr;
  ReportSettings settings_;
  ReportChoice choice_;
  PageCounters counters_;
};

}  // namespace quotaman
