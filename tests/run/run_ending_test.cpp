// The program's ending for each way a run stops and a start fails: the exit
// status, the lines for standard error in their order, and the signal that
// ends a filter whose reader went away.
#include "run/run_ending.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace quotaman {
namespace {

constexpr const char* colorPrompt = "Do you want color (Y or N) ?";
// Repeats the text of colorPrompt inside the quotation marks, so the two must be changed together.
constexpr const char* inputEndedLine =
    "quotaman: the input ended at \"Do you want color (Y or N) ?\"; the report is not complete\n";
constexpr const char* printerFailure = "error 19 at 5196: LPT1: No space left on device";

// Compares field by field, so that a failure shows which part of the ending differs. A failure is
// reported at these lines, and the caller's trace says which case it was.
void expectEnding(const Ending& ending, const Ending& expected) {
  EXPECT_EQ(ending.exitStatus, expected.exitStatus);
  EXPECT_EQ(ending.errorLines, expected.errorLines);
  EXPECT_EQ(ending.endingSignal, expected.endingSignal);
}

TEST(RunEnding, EachWayARunStops) {
  // The starting point for most cases: a program end with the completed status and everything else
  // at its default. Cases that build a RunOutcome of their own have no program end at all, as when
  // the text or the keys failed, and expect the failed status.
  const RunOutcome complete{.programEnd = ProgramEnd{exitCompleted}};
  // Changes a copy, so no case can affect another.
  const auto with = [&complete](auto change) {
    RunOutcome outcome = complete;
    change(outcome);
    return outcome;
  };
  // Needs two things together: a write that met EPIPE and readerGoneEnds. With EPIPE alone the
  // failure is told as "Broken pipe" and no signal is set.
  const Ending byPipeSignal{exitFailed, "", SIGPIPE};
  struct Case {
    const char* name;
    RunOutcome outcome;
    Ending expected;
  };
  // The expected texts for error numbers are the C library's own wording, such as "No space left
  // on device" for ENOSPC. An expected ending that gives no signal compares against the default of
  // that field.
  const Case cases[] = {
      {"a complete run", complete, {exitCompleted, ""}},
      {"a complete run of a filter tells nothing",
       with([](RunOutcome& o) { o.readerGoneEnds = true; }),
       {exitCompleted, ""}},
      {"an error ending told where standard error is not the screen",
       with([](RunOutcome& o) {
         // The second value of ProgramEnd is the failure text and the third the wait where the
         // keys ended; an empty second value keeps the two kinds of ending apart.
         o.programEnd = ProgramEnd{exitFailed, printerFailure};
       }),
       {exitFailed, std::string("quotaman: ") + printerFailure + "\n"}},
      {"an error ending on the screen's terminal: the screen says it",
       with([](RunOutcome& o) {
         o.programEnd = ProgramEnd{exitFailed, printerFailure};
         o.standardErrorOnScreen = true;
       }),
       {exitFailed, ""}},
      {"keys that ran out, told into a log",
       with([](RunOutcome& o) {
         o.programEnd = ProgramEnd{exitFailed, "", colorPrompt};
       }),
       {exitFailed, inputEndedLine}},
      {"keys that ran out, on a line of its own below the screen's prompt",
       with([](RunOutcome& o) {
         // The cursor still stands behind the unanswered prompt, so the message needs a line end
         // in front of it. In a log there is no prompt, and the line starts directly.
         o.programEnd = ProgramEnd{exitFailed, "", colorPrompt};
         o.standardErrorOnScreen = true;
       }),
       {exitFailed, std::string("\n") + inputEndedLine}},
      {"the plain text refused",
       RunOutcome{.textErrno = ENOSPC},
       {exitFailed, "quotaman: standard output: No space left on device\n"}},
      {"the plain text refused after a complete run still fails it",
       with([](RunOutcome& o) { o.textErrno = ENOSPC; }),
       {exitFailed, "quotaman: standard output: No space left on device\n"}},
      {"the plain text's failure is told instead of the keys' end",
       with([](RunOutcome& o) {
         o.programEnd = ProgramEnd{exitFailed, "", colorPrompt};
         o.textErrno = EIO;
       }),
       {exitFailed, "quotaman: standard output: Input/output error\n"}},
      {"the plain text's reader gone: ended as a filter, without a word",
       RunOutcome{.textErrno = EPIPE, .readerGoneEnds = true}, byPipeSignal},
      {"the reader gone where SIGPIPE was ignored at the start: told",
       RunOutcome{.textErrno = EPIPE},
       {exitFailed, "quotaman: standard output: Broken pipe\n"}},
      {"the history's lines after the quiet text refused",
       with([](RunOutcome& o) { o.quietLinesErrno = ENOSPC; }),
       {exitFailed, "quotaman: standard output: No space left on device\n"}},
      {"the history's lines' reader gone", with([](RunOutcome& o) {
         o.quietLinesErrno = EPIPE;
         o.readerGoneEnds = true;
       }),
       byPipeSignal},
      {"keys that cannot be read",
       RunOutcome{.keysErrno = EIO},
       {exitFailed, "quotaman: standard input: Input/output error\n"}},
      {"keys that cannot be read, and the plain text refused: the output first",
       RunOutcome{.keysErrno = EIO, .textErrno = ENOSPC},
       {exitFailed,
        "quotaman: standard output: No space left on device\n"
        "quotaman: standard input: Input/output error\n"}},
      {"a file of the report not written fails a complete run",
       with([](RunOutcome& o) { o.fileFailures = {"'ratio.csv': No space left on device"}; }),
       {exitFailed, "quotaman: 'ratio.csv': No space left on device\n"}},
      {"the run not kept in the history fails it",
       with([](RunOutcome& o) { o.historyFailure = "runs.db: database is locked"; }),
       {exitFailed, "quotaman: runs.db: database is locked\n"}},
      {"every line of an unwatched error ending, in order",
       with([](RunOutcome& o) {
         // With everything set at once, the order is the run's failure, the files in their own
         // order, the history, and last the end of the input.
         o.programEnd = ProgramEnd{exitFailed, printerFailure, colorPrompt};
         o.fileFailures = {"'a.csv': Read-only file system", "'b.json': Read-only file system"};
         o.historyFailure = "runs.db: disk I/O error";
       }),
       {exitFailed, std::string("quotaman: ") + printerFailure +
                        "\n"
                        "quotaman: 'a.csv': Read-only file system\n"
                        "quotaman: 'b.json': Read-only file system\n"
                        "quotaman: runs.db: disk I/O error\n" +
                        inputEndedLine}},
      {"memory that ran out: one line below the screen, nothing else",
       with([](RunOutcome& o) {
         // Without a program end, the fault is the whole message: the file failure set below must
         // not appear in the expected line.
         o.programEnd.reset();
         o.fault = "Cannot allocate memory";
         o.fileFailures = {"'a.csv': Read-only file system"};
       }),
       {exitFailed, "\nquotaman: Cannot allocate memory\n"}},
      {"a file on standard output whose reader went away ends as a filter, whatever else",
       with([](RunOutcome& o) {
         // The signal outranks even a fault: neither that nor the history failure may leave a
         // line, since the ending is a quiet one.
         o.fileReaderGone = true;
         o.readerGoneEnds = true;
         o.fault = "Cannot allocate memory";
         o.historyFailure = "runs.db: disk I/O error";
       }),
       byPipeSignal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectEnding(runEnding(c.outcome), c.expected);
  }
}

// These functions give an Ending directly, without a RunOutcome, because no run has taken place.
// All three end with the failed status and one line, and set no signal.
TEST(RunEnding, EachWayAStartFails) {
  struct Case {
    const char* name;
    Ending ending;
    Ending expected;
  };
  const Case cases[] = {
      {"no descriptor",
       cannotStart("Too many open files"),
       {exitFailed, "quotaman: cannot start: Too many open files\n"}},
      {"a closed standard output",
       outputFailed(EBADF),
       {exitFailed, "quotaman: standard output: Bad file descriptor\n"}},
      {"keys unreadable while the terminal is measured",
       keysFailed(EIO),
       {exitFailed, "quotaman: standard input: Input/output error\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectEnding(c.ending, c.expected);
  }
}

}  // namespace
}  // namespace quotaman
