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
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/posix_working_directory.h"
#include "cli/posix_write_all.h"
#include "terminal/posix_system_clock.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
#include "run/preset_answers.h"
#include "run/run_driver.h"
#include "sound/clocked_tone_output.h"
#include "sound/posix_sound_presence.h"
#include "sound/posix_tone_clock.h"
#include "sound/sdl_sound_device.h"
#include "sound/thread_device_keeper.h"
#include "terminal/posix_standard_streams.h"
#include "terminal/posix_terminal_session.h"

namespace {

// The tones are timed by the steady clock whatever happens to the sound;
// they are heard through SDL when a sound device may be there and a thread
// can be had for it, and are silent, with the same timing, otherwise.
std::unique_ptr<quotaman::DeviceKeeper> keepSoundDevice(
    const std::shared_ptr<quotaman::ClockedToneOutput>& tones) {
  if (!quotaman::soundDeviceMayBeThere()) {
    return nullptr;
  }
  try {
    return std::make_unique<quotaman::DeviceKeeper>(tones,
                                                    std::make_unique<quotaman::SdlSoundDevice>());
  } catch (const std::system_error&) {
    return nullptr;  // no thread to be had
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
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

  quotaman::PosixUsersFile usersFile(".");
  quotaman::Lpt1Printer printer;
  // The report never goes into the board's own file, nor over the screen.
  printer.refuse(
      {[&usersFile](dev_t device, ino_t inode) { return usersFile.isUsersFile(device, inode); },
       STDOUT_FILENO});
  const auto tones =
      std::make_shared<quotaman::ClockedToneOutput>(std::make_unique<quotaman::SteadyToneClock>());
  const std::unique_ptr<quotaman::DeviceKeeper> speaker = keepSoundDevice(tones);
  quotaman::SystemClock clock;
  quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock},
                                    std::move(choices));
  quotaman::TerminalKeyboard& keyboard = session.keyboard();
  printer.watchBreak({keyboard.breakWatchFds(), [&keyboard] { return keyboard.pollBreak(); }});

  const int status = session.run(
      [&](quotaman::Console& console) { quotaman::RunDriver(console, usersFile).run(); });
  // The screen keeps the error ending as it is; a run nobody watches (cron,
  // standard error into a log) also gets the cause in one line, once the
  // terminal is put back.
  if (!session.failure().empty() && !quotaman::isSameTerminal(STDERR_FILENO, STDOUT_FILENO)) {
    std::fprintf(stderr, "quotaman: %s\n", session.failure().c_str());
  }
  return status;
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
  return quotaman::writeAll(STDOUT_FILENO, text) ? 0 : outputFailed(errno);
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
