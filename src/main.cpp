// QUOTAMAN: the one place where the real devices are chosen and wired into
// a console on the terminal, and the run started on the board in the
// current directory. The command line is read first, before anything
// touches the terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/posix_working_directory.h"
#include "clock/posix_system_clock.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
#include "run/preset_answers.h"
#include "run/run_driver.h"
#include "sound/sdl_tone_output.h"
#include "sound/thread_tone_player.h"
#include "terminal/posix_standard_streams.h"
#include "terminal/posix_terminal_session.h"

namespace {

// The sound device when one opens; otherwise the silent player, which gives
// the tones the same timing.
std::unique_ptr<quotaman::ToneOutput> openToneOutput() {
  if (std::unique_ptr<quotaman::SdlToneOutput> sound = quotaman::SdlToneOutput::open()) {
    return sound;
  }
  return std::make_unique<quotaman::TimedToneOutput>();
}

// The screen on the terminal, or as plain text when standard output is no
// terminal; the answers given by the options typed at their questions.
int runOnTerminal(quotaman::PresetAnswers answers) {
  const bool outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  answers.pages =
      quotaman::CommandLine::pressesPages(answers, isatty(STDIN_FILENO) != 0, outputIsTerminal);
  quotaman::SessionChoices choices{
      outputIsTerminal ? quotaman::ScreenOutput::Terminal : quotaman::ScreenOutput::PlainText,
      quotaman::promptAnswers(answers)};

  quotaman::Lpt1Printer printer;
  const std::unique_ptr<quotaman::ToneOutput> tones = openToneOutput();
  quotaman::SystemClock clock;
  quotaman::PosixUsersFile usersFile(".");
  quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock},
                                    std::move(choices));
  return session.run(
      [&](quotaman::Console& console) { quotaman::RunDriver(console, usersFile).run(); });
}

// What the program needs to start and could not have (a descriptor, memory),
// said in one line; the terminal is left as it was.
int cannotStart(const char* reason) {
  std::fprintf(stderr, "quotaman: cannot start: %s\n", reason);
  return quotaman::exitFailed;
}

// A standard output that fails, said in one line: the program's text,
// screen or usage, has nowhere to go, and the run is a failed one.
int outputFailed(int errorNumber) {
  std::fprintf(stderr, "quotaman: standard output: %s\n", std::strerror(errorNumber));
  return quotaman::exitFailed;
}

// The usage or the version, all of it, or the failure.
int show(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      return outputFailed(errno);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace CommandLine = quotaman::CommandLine;
  // Before anything opens a descriptor: a closed standard stream must not
  // be taken over by the first file the program opens. A closed standard
  // output (quotaman >&-) is then a failure to say, not a place to write.
  const quotaman::StandardStreams streams = quotaman::openAbsentStandardStreams();
  if (streams.openErrno != 0) {
    return cannotStart(std::strerror(streams.openErrno));
  }
  const bool outputAbsent = streams.outputWasAbsent;

  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine::Request request = CommandLine::parse(arguments);
  switch (request.action) {
    case CommandLine::Action::ShowUsage:
      return outputAbsent ? outputFailed(EBADF) : show(CommandLine::usage());
    case CommandLine::Action::ShowVersion:
      return outputAbsent ? outputFailed(EBADF) : show(CommandLine::version());
    case CommandLine::Action::Refuse:
      std::fputs(request.refusal.c_str(), stderr);
      return CommandLine::exitRefused;
    case CommandLine::Action::Run:
      break;
  }
  if (outputAbsent) {
    return outputFailed(EBADF);
  }
  if (const auto failure = quotaman::enterDirectories("quotaman", request.directories)) {
    std::fputs(failure->c_str(), stderr);
    return CommandLine::exitRefused;
  }
  try {
    return runOnTerminal(request.answers);
  } catch (const std::exception& failure) {
    // The run itself reports its failures; this is a start that failed.
    return cannotStart(failure.what());
  }
}
