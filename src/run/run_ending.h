// How the program ends: the exit status and the lines standard error is
// told, or the signal that ends the process instead, for every way out,
// from a start that could not be made to each way a run on the console
// stops. Pure: what the run met comes in as a RunOutcome, gathered once
// the terminal is put back; the composition root writes the lines and
// leaves with the status.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_error.h"

namespace quotaman {

struct Ending {
  int exitStatus = exitCompleted;
  // Whole lines, each with its line end; nothing for most ends.
  std::string errorLines;
  // The signal that ends the process after the lines, 0 for none.
  int endingSignal = 0;
};

// "quotaman: TEXT" and its line end.
std::string programLine(std::string_view text);

// What the program needs to start and could not have (a descriptor,
// memory), said in one line; the terminal is left as it was.
Ending cannotStart(std::string_view reason);
// A standard output that fails (errno `errorNumber`): the program's text,
// screen or usage, has nowhere to go, and the run is a failed one.
Ending outputFailed(int errorNumber);
// Keys that cannot be read at all: a failed run.
Ending keysFailed(int errorNumber);

// What a run on the console met, from its start to the terminal put back.
struct RunOutcome {
  // The console's normal end; none when the run was cut short by the
  // failure below (the plain text refused, the keys unreadable, a fault).
  std::optional<ProgramEnd> programEnd = {};
  int keysErrno = 0;  // the keys could not be read
  // What stopped the run where nothing foreseen did: memory that ran out,
  // any other fault, as its message says.
  std::optional<std::string> fault = {};
  // errno of the plain text's write that failed, 0 when it took all; then
  // that of the history's lines after the quiet plain text, 0 when they
  // were written or not due.
  int textErrno = 0;
  int quietLinesErrno = 0;
  // A reader of standard output that went away ends the program by
  // SIGPIPE, as it ends a filter (the signal as the program was started).
  bool readerGoneEnds = false;
  // A file of the report written to standard output lost its reader so.
  bool fileReaderGone = false;
  // Standard error is the screen's own terminal, where the screen says why
  // the run stopped.
  bool standardErrorOnScreen = false;
  std::vector<std::string> fileFailures = {};      // one per file not written
  std::optional<std::string> historyFailure = {};  // the run not kept
};

// The ending of a run: an error ending shows on the screen as it is, and a
// run nobody watches (cron, standard error into a log) gets its cause in
// one line too; text that could not be written fails the run whatever the
// run did, and is the one failure told of the output's; keys that ran out,
// a file of the report or a history not written fail it too.
Ending runEnding(const RunOutcome& outcome);

}  // namespace quotaman
