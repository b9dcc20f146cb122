// QUOTAMAN's composition root: the one place where the real devices are
// chosen, built and hooked to each other, the run started on them in the
// board's directory, and every line to standard error written. The command
// line is read first, before anything touches the terminal.
//
// The hooks between devices, all made in runOnTerminal; those that join two
// devices (hookDevices: the redraw, the screen before a printer wait,
// Ctrl-Break in it, the tones' listeners) each installed with the step that
// takes it away again, and taken away, the last first, however the run ends:
//   keyboard -> display   a resize or resume noted during a key wait redraws
//   printer  -> console   before a wait for a busy printer, the screen drawn
//   printer  -> keyboard  Ctrl-Break watched during a wait for the printer
//   printer  -> USERS     LPT1 refused when it is the board's own file
//   printer  -> terminal  LPT1 refused when it is a terminal of the run
//   tones    -> speaker   each hand-over and the drain told to the device keeper
//   tones    -> display   or each beep rung as the terminal's bell (--sound)
//   speaker  -> USERS     never opened onto the run's files, nor with the
//                         descriptors the run still needs
//   run      -> files     the report's files written when the scan has ended,
//                         never over USERS, LPT1 or a file of the run's streams
//   run      -> history   every record and the list told to the history, which
//                         keeps the run and hands its marks to the files;
//                         Ctrl-Break ends its wait for another run's write
//   keyboard -> display   the terminal's answer to where its cursor is, for
//                         the glyphs' width (in the terminal session)
//
// Every way the program ends, from a refused command line to an error
// ending of the run, comes back to main as one Ending (run_ending.h decides
// it), whose lines main writes to standard error once everything else is
// put back; a reader of the plain text that went away ends it by SIGPIPE,
// as it ends a filter.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/posix_read_file.h"
#include "console/answering_keyboard.h"
#include "console/console.h"
#include "console/shell_quote.h"
#include "console/undo_steps.h"
#include "history/history_keeper.h"
#include "history/posix_board_path.h"
#include "history/sqlite_history_file.h"
#include "posix/posix_working_directory.h"
#include "posix/posix_write_all.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
#include "report_files/posix_report_file.h"
#include "report_files/report_files.h"
#include "run/preset_answers.h"
#include "run/run_driver.h"
#include "run/run_ending.h"
#include "sound/speaker.h"
#include "terminal/plain_text_transcript.h"
#include "terminal/posix_plain_text_display.h"
#include "terminal/posix_standard_streams.h"
#include "terminal/posix_system_clock.h"
#include "terminal/posix_terminal_environment.h"
#include "terminal/posix_terminal_session.h"
#include "terminal/terminal_choice.h"

namespace {

using quotaman::cannotStart;
using quotaman::exitFailed;
using quotaman::outputFailed;
using quotaman::programLine;

using quotaman::Ending;

// The one writer of standard error: the ending's lines, then the status.
int end(const Ending& ending) {
  if (!ending.errorLines.empty()) {
    // Nothing is left to tell should standard error refuse them.
    static_cast<void>(quotaman::writeAll(STDERR_FILENO, ending.errorLines));
  }
  if (ending.endingSignal != 0) {
    // Its default action, as for any program the signal ends; should it not
    // end the process after all, the status a shell would have shown.
    signal(ending.endingSignal, SIG_DFL);
    raise(ending.endingSignal);
    return 128 + ending.endingSignal;
  }
  return ending.exitStatus;
}

// The usage or the version, all of it, or the failure.
Ending show(const std::string& text) {
  return quotaman::writeAll(STDOUT_FILENO, text) ? Ending{} : outputFailed(errno);
}

// The run on the console until it ends, the terminal put back, and what
// it met: with a history, the quiet plain text (quietCharset) gets the
// history's lines after its count line.
quotaman::RunOutcome runUntilItEnds(quotaman::Console& console, quotaman::UsersFilePort& usersFile,
                                    quotaman::TerminalSession& session,
                                    quotaman::ReportFiles* files, quotaman::HistoryKeeper* history,
                                    std::optional<quotaman::TextCharset> quietCharset,
                                    const quotaman::CallerExemption* exemption) {
  quotaman::RunOutcome outcome;
  quotaman::ReportListener* listener = history;
  if (listener == nullptr) {
    listener = files;
  }
  quotaman::RunDriver driver(console, usersFile, listener, exemption);
  try {
    outcome.programEnd = driver.run();
  } catch (const quotaman::TextOutputFailure&) {
    // The display keeps the failure.
  } catch (const quotaman::KeyInputFailure& keys) {
    outcome.keysErrno = keys.errorNumber;
  } catch (const std::bad_alloc&) {
    outcome.fault = std::strerror(ENOMEM);
  } catch (const std::exception& unexpected) {
    outcome.fault = unexpected.what();
  }
  session.end(console.screen());
  if (outcome.fault) {
    return outcome;
  }
  outcome.textErrno = session.textFailureErrno();
  // Only a report on the screen has its quiet text, which the history's
  // lines follow; a printer's run with -q still writes nothing.
  if (outcome.textErrno == 0 && history != nullptr && history->marks() && quietCharset &&
      driver.settings().outputMode.screenInUse() &&
      !quotaman::writeAll(STDOUT_FILENO,
                          quotaman::plainTextLines(history->quietLines(), *quietCharset))) {
    outcome.quietLinesErrno = errno;
  }
  outcome.standardErrorOnScreen = quotaman::isSameTerminal(STDERR_FILENO, STDOUT_FILENO);
  if (files != nullptr) {
    outcome.fileFailures = files->failures();
  }
  if (history != nullptr) {
    outcome.historyFailure = history->failure();
  }
  return outcome;
}

// What the sound keeps off: the board's files, the report's and the
// history's, and the descriptors the run opens after the sound has started:
// the terminal session's pipe for the signal notes, USERS, LPT1, each file
// of the report and the history with its journal, and one held for a
// moment now and then.
quotaman::RunFiles runFilesFor(const quotaman::CommandLine::Request& request,
                               const quotaman::BoardFiles& boardFiles) {
  quotaman::RunFiles runFiles{
      boardFiles,
      2 + 2 + static_cast<int>(request.files.size()) + (request.history ? 2 : 0) + 1,
      {}};
  for (const quotaman::ReportFileRequest& file : request.files) {
    if (!file.toStandardOutput()) {
      runFiles.reportFiles.push_back(file.path);
    }
  }
  if (request.history) {
    // The sound writes into neither the history nor its journal.
    runFiles.reportFiles.push_back(*request.history);
    runFiles.reportFiles.push_back(*request.history + "-journal");
  }
  return runFiles;
}

// Where the screen goes and how it is drawn, from the command line, the
// standard streams and the environment.
quotaman::ScreenChoice screenFor(const quotaman::CommandLine::Request& request) {
  const quotaman::TerminalEnvironment environment = quotaman::readTerminalEnvironment();
  return quotaman::chooseScreen({
      .terminal = request.terminal,
      .glyphs = request.glyphs,
      .quiet = request.quiet,
      .outputIsTerminal = isatty(STDOUT_FILENO) != 0,
      .inputIsOutputsTerminal = quotaman::isSameTerminal(STDIN_FILENO, STDOUT_FILENO),
      .outputCarriesAFile = std::any_of(request.files.begin(), request.files.end(),
                                        [](const auto& file) { return file.toStandardOutput(); }),
      .term = environment.term,
      .codeset = environment.codeset,
  });
}

// What stops the run before the screen is touched: a board without its
// USERS where none may be made, a file of the report or a history that
// cannot be written, a history without SQLite.
std::optional<Ending> refusalBeforeTheScreen(const quotaman::CommandLine::Request& request,
                                             const quotaman::PosixUsersFile& usersFile,
                                             const quotaman::BoardFiles& boardFiles) {
  // Read-only, a board without its USERS is a wrong directory, not a new
  // board, and nothing is made there.
  if (request.readOnly && usersFile.isMissing()) {
    return Ending{exitFailed, programLine("no USERS in " +
                                          quotaman::shellQuoted(quotaman::boardDirectoryPath()) +
                                          " (--read-only creates none)")};
  }
  if (const auto refusal =
          quotaman::reportFilesRefusal(request.files, boardFiles, isatty(STDOUT_FILENO) != 0)) {
    return Ending{quotaman::CommandLine::exitRefused, programLine(*refusal)};
  }
  if (request.history) {
    if (const auto refusal =
            quotaman::historyFileRefusal(*request.history, boardFiles, request.files)) {
      return Ending{quotaman::CommandLine::exitRefused, programLine(*refusal)};
    }
    // SQLite is opened now, before the screen, or the run does not start.
    if (const auto failure = quotaman::loadSqliteLibrary()) {
      return Ending{exitFailed,
                    programLine(quotaman::historyFileName(*request.history) + ": " + *failure)};
    }
  }
  return std::nullopt;
}

// The hooks between the devices, each installed with the step that takes it
// away again; `hooks` undoes them, the last first, however the run ends,
// and is made after every device it joins, so before any of them goes.
void hookDevices(quotaman::UndoSteps& hooks, quotaman::Speaker& speaker,
                 quotaman::TerminalSession& session, quotaman::Lpt1Printer& printer,
                 quotaman::Console& console) {
  quotaman::TerminalKeyboard& keys = session.keyboard();
  hooks.install([&] { speaker.hook([&session] { session.ringBell(); }); },
                [&speaker] { speaker.unhook(); });
  hooks.install([&] { keys.setOnWake([&session] { session.refresh(); }); },
                [&keys] { keys.setOnWake({}); });
  hooks.install([&] { printer.watchBreak(keys); }, [&printer] { printer.stopWatchingBreak(); });
  hooks.install(
      [&] {
        printer.setBeforeWait(quotaman::Lpt1Printer::BeforeWait(
            [&console](std::size_t sent) { console.beforePrinterWait(sent); }));
      },
      [&printer] { printer.setBeforeWait(quotaman::Lpt1Printer::BeforeWait()); });
}

// The run on the screen chooseScreen chooses, with the answers given by the
// options typed at their questions.
Ending runOnTerminal(const quotaman::CommandLine::Request& request, bool readerGoneEnds,
                     const quotaman::CallerExemption* exemption,
                     const quotaman::BulletinDress& dress) {
  quotaman::PresetAnswers answers = request.answers;
  const std::vector<quotaman::ReportFileRequest>& files = request.files;
  const quotaman::ScreenChoice screen = screenFor(request);
  const bool outputIsTerminal = screen.output == quotaman::ScreenOutput::Terminal;
  answers.pages =
      quotaman::CommandLine::pressesPages(answers, isatty(STDIN_FILENO) != 0, outputIsTerminal);

  quotaman::PosixUsersFile usersFile(
      ".", quotaman::listDirectory,
      request.readOnly ? quotaman::UsersAccess::ReadOnly : quotaman::UsersAccess::ReadWrite);
  const quotaman::BoardFiles boardFiles{
      [&usersFile](dev_t device, ino_t inode) { return usersFile.isUsersFile(device, inode); }};
  if (auto refusal = refusalBeforeTheScreen(request, usersFile, boardFiles)) {
    return *std::move(refusal);
  }
  quotaman::Lpt1Printer printer;
  // The report never goes into the board's own file, nor onto a terminal
  // of the run: over the screen, or, in a plain-text run, onto the
  // terminal the keys come from, where a caller's name could hold escapes.
  printer.refuse({.isUsersFile = boardFiles.isUsersFile,
                  .screenFd = STDOUT_FILENO,
                  .runTerminalFds = {STDIN_FILENO, STDERR_FILENO},
                  .controllingTerminal = true});
  quotaman::Speaker speaker(request.sound, screen.output, runFilesFor(request, boardFiles));
  quotaman::SystemClock clock;

  quotaman::TerminalSession session(screen.output, screen.settings);
  quotaman::TerminalKeyboard& keys = session.keyboard();
  quotaman::AnsweringKeyboard keyboard(keys, quotaman::promptAnswers(answers));
  quotaman::Console console(
      quotaman::ConsolePorts{session.display(), keyboard, printer, speaker.tones(), clock});
  console.setPrinterCharset(request.printerCharset);
  quotaman::UndoSteps hooks;
  hookDevices(hooks, speaker, session, printer, console);
  // The terminal is cleared once, at the start, by the first frame.
  session.display().present(console.screen(), quotaman::DrawReason::Wait);

  quotaman::ReportFileWriter fileWriter(boardFiles, readerGoneEnds);
  quotaman::ReportFiles reportFiles(
      files, clock,
      [&fileWriter](const quotaman::ReportFileRequest& file, const quotaman::FileBytes& bytes) {
        return fileWriter.write(file, bytes);
      },
      dress);

  // The history is kept with the board's directory as it is named from the
  // root, which a run of the same board from anywhere names alike.
  const std::optional<quotaman::TextCharset> quietCharset = screen.quietText;
  std::optional<quotaman::HistoryKeeper> history;
  if (request.history) {
    history.emplace(
        quotaman::boardDirectoryPath(), clock,
        quotaman::historyFileKeeping(*request.history, [&keys] { return keys.pollBreak(); }),
        files.empty() ? nullptr : &reportFiles,
        quietCharset ? quotaman::HistoryKeeper::QuietText::Wanted
                     : quotaman::HistoryKeeper::QuietText::None);
  }
  quotaman::RunOutcome outcome =
      runUntilItEnds(console, usersFile, session, files.empty() ? nullptr : &reportFiles,
                     history ? &*history : nullptr, quietCharset, exemption);
  outcome.readerGoneEnds = readerGoneEnds;
  outcome.fileReaderGone = fileWriter.readerGone();
  return quotaman::runEnding(outcome);
}

// Everything from the arguments to the ending.
Ending programEnding(int argc, char** argv) {
  namespace CommandLine = quotaman::CommandLine;
  // Before anything opens a descriptor: a closed standard stream must not
  // be taken over by the first file the program opens. A closed standard
  // output (quotaman >&-) is then a failure to say, not a place to write.
  const quotaman::StandardStreams streams = quotaman::openAbsentStandardStreams();
  if (streams.openErrno != 0) {
    return cannotStart(std::strerror(streams.openErrno));
  }
  const bool outputAbsent = streams.outputWasAbsent;
  // Asked before the terminal session ignores SIGPIPE for the run.
  const bool readerGoneEnds = quotaman::pipeSignalEnds();

  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // An options file is read where the program starts, before any -C.
  const CommandLine::Request request = CommandLine::parse(arguments, quotaman::readSettingsFile);
  switch (request.action) {
    case CommandLine::Action::ShowUsage:
      return outputAbsent ? outputFailed(EBADF) : show(CommandLine::usage());
    case CommandLine::Action::ShowVersion:
      return outputAbsent ? outputFailed(EBADF) : show(CommandLine::version());
    case CommandLine::Action::Refuse:
      return {CommandLine::exitRefused, request.refusal};
    case CommandLine::Action::Run:
      break;
  }
  if (outputAbsent) {
    return outputFailed(EBADF);
  }
  if (const auto failure = quotaman::enterDirectories("quotaman", request.directories)) {
    return {CommandLine::exitRefused, *failure};
  }
  quotaman::CallerExemption exemption;
  quotaman::BulletinDress dress = request.bulletinDress;
  if (auto refusal = quotaman::readRunFiles(request, exemption, dress)) {
    return {CommandLine::exitRefused, *refusal};
  }
  try {
    return runOnTerminal(request, readerGoneEnds, request.exemptsCallers() ? &exemption : nullptr,
                         dress);
  } catch (const quotaman::KeyInputFailure& keys) {
    // Met before the run (a key read while the terminal was measured).
    return quotaman::keysFailed(keys.errorNumber);
  } catch (const std::bad_alloc&) {
    return cannotStart(std::strerror(ENOMEM));
  } catch (const std::exception& failure) {
    // The run itself reports its failures; this is a start that failed.
    return cannotStart(failure.what());
  }
}

// Memory held back from the start for the moment memory runs out: the
// allocation that fails frees it and throws std::bad_alloc, which then has
// room to be thrown (the C++ run time takes its exception from the same
// heap), and the ending room to put the terminal back and say why in one
// line. Without it a start at the edge of an address-space limit (prlimit
// --as) ends in std::terminate and SIGABRT, the terminal left as it was.
constexpr std::size_t memoryReserveBytes = 16 * 1024;
void* memoryReserve = nullptr;

void onMemoryShort() {
  std::free(memoryReserve);
  memoryReserve = nullptr;
  throw std::bad_alloc();
}

// Not even the reserve: nothing can be built, the line is written as it is.
int cannotStartWithoutMemory() {
  static constexpr std::string_view line = "quotaman: cannot start: Cannot allocate memory\n";
  if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
    // Nothing is left to tell it with.
  }
  return exitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  memoryReserve = std::malloc(memoryReserveBytes);
  if (memoryReserve == nullptr) {
    return cannotStartWithoutMemory();
  }
  std::set_new_handler(onMemoryShort);
  // A file that may grow no further (ulimit -f) then fails the write with
  // EFBIG, which the printer reports as out of paper and standard error
  // drops, instead of the signal ending the program at whatever write it
  // is, the last line of an ending on standard error included. For the
  // whole run: the terminal's handlers come and go, this stays.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return end(programEnding(argc, argv));
  } catch (const std::bad_alloc&) {
    // Before the run (the arguments read); the run's own are caught there.
    return end(cannotStart(std::strerror(ENOMEM)));
  }
}
