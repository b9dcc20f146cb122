// QUOTAMAN: the one place where the real devices are chosen and wired into
// a console on the terminal, and the run started on the board in the
// current directory. The command line is read first, before anything
// touches the terminal.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/posix_working_directory.h"
#include "clock/posix_system_clock.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
#include "run/run_driver.h"
#include "sound/sdl_tone_output.h"
#include "sound/thread_tone_player.h"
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

int runOnTerminal() {
  quotaman::Lpt1Printer printer;
  const std::unique_ptr<quotaman::ToneOutput> tones = openToneOutput();
  quotaman::SystemClock clock;
  quotaman::PosixUsersFile usersFile(".");
  quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock});
  return session.run(
      [&](quotaman::Console& console) { quotaman::RunDriver(console, usersFile).run(); });
}

}  // namespace

int main(int argc, char** argv) {
  namespace CommandLine = quotaman::CommandLine;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine::Request request = CommandLine::parse(arguments);
  switch (request.action) {
    case CommandLine::Action::ShowUsage:
      std::fputs(CommandLine::usage().c_str(), stdout);
      return 0;
    case CommandLine::Action::ShowVersion:
      std::fputs(CommandLine::version().c_str(), stdout);
      return 0;
    case CommandLine::Action::Refuse:
      std::fputs(request.refusal.c_str(), stderr);
      return CommandLine::exitRefused;
    case CommandLine::Action::Run:
      break;
  }
  if (const auto failure = quotaman::enterDirectories("quotaman", request.directories)) {
    std::fputs(failure->c_str(), stderr);
    return CommandLine::exitRefused;
  }
  return runOnTerminal();
}
