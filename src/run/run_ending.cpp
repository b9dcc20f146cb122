#include "run/run_ending.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace quotaman {

namespace {

std::string errnoLine(std::string_view stream, int errorNumber) {
  return programLine(std::string(stream) + ": " + std::strerror(errorNumber));
}

Ending endedByPipeSignal() {
  return {exitFailed, {}, SIGPIPE};
}

}  // namespace

std::string programLine(std::string_view text) {
  return "quotaman: " + std::string(text) + "\n";
}

Ending cannotStart(std::string_view reason) {
  return {exitFailed, programLine("cannot start: " + std::string(reason))};
}

Ending outputFailed(int errorNumber) {
  return {exitFailed, errnoLine("standard output", errorNumber)};
}

Ending keysFailed(int errorNumber) {
  return {exitFailed, errnoLine("standard input", errorNumber)};
}

Ending runEnding(const RunOutcome& outcome) {
  // A file on standard output whose reader went away (| head -c 10) ends
  // the program as the plain text in its place would: by the signal, once
  // the run is over, without a word.
  if (outcome.fileReaderGone) {
    return endedByPipeSignal();
  }
  if (outcome.fault) {
    // Below the screen as the fault left it.
    // Appended, not "\n" + line: g++ 12 at -O3 warns falsely of an
    // overlapping copy in that operator+ (-Wrestrict).
    std::string lines = "\n";
    lines += programLine(*outcome.fault);
    return {exitFailed, std::move(lines)};
  }
  const int outputErrno = outcome.textErrno != 0 ? outcome.textErrno : outcome.quietLinesErrno;
  if (outputErrno == EPIPE && outcome.readerGoneEnds) {
    // The reader took what it wanted (| head): no failure to tell, and the
    // program ends as cat would, by the signal.
    return endedByPipeSignal();
  }
  Ending ending{outcome.programEnd ? outcome.programEnd->exitStatus : exitFailed, {}};
  std::string inputEndedAt;
  if (outcome.programEnd) {
    inputEndedAt = outcome.programEnd->inputEndedAt;
  }
  if (outputErrno != 0) {
    ending = outputFailed(outputErrno);
    inputEndedAt.clear();  // the output's failure is the one to tell
  }
  if (outcome.keysErrno != 0) {
    ending.exitStatus = exitFailed;
    ending.errorLines += keysFailed(outcome.keysErrno).errorLines;
  }
  if (outcome.programEnd && !outcome.programEnd->failure.empty() &&
      !outcome.standardErrorOnScreen) {
    ending.errorLines += programLine(outcome.programEnd->failure);
  }
  // A file of the report that could not be written is no part of the
  // screen or the paper, which the run finished as always; it fails the run.
  if (!outcome.fileFailures.empty()) {
    ending.exitStatus = exitFailed;
    for (const std::string& line : outcome.fileFailures) {
      ending.errorLines += programLine(line);
    }
  }
  if (outcome.historyFailure) {
    ending.exitStatus = exitFailed;
    ending.errorLines += programLine(*outcome.historyFailure);
  }
  // Said wherever standard error is, as no screen says why the run stopped;
  // on the screen's own terminal on a line of its own, below the prompt.
  if (!inputEndedAt.empty()) {
    if (outcome.standardErrorOnScreen) {
      ending.errorLines += "\n";
    }
    ending.errorLines +=
        programLine("the input ended at \"" + inputEndedAt + "\"; the report is not complete");
  }
  return ending;
}

}  // namespace quotaman
