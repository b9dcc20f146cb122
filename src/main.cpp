// QUOTAMAN: the one place where the real devices are chosen and wired into
// a console on the terminal, and the run started on the board in the
// current directory.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "clock/posix_system_clock.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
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

// What the program needs to start and could not have (a descriptor, memory),
// said in one line; the terminal is left as it was.
int cannotStart(const char* reason) {
  std::fprintf(stderr, "quotaman: cannot start: %s\n", reason);
  return quotaman::exitFailed;
}

}  // namespace

int main() {
  // Before anything opens a descriptor: a closed standard stream must not
  // be taken over by the first file the program opens.
  const quotaman::StandardStreams streams = quotaman::openAbsentStandardStreams();
  if (streams.openErrno != 0) {
    return cannotStart(std::strerror(streams.openErrno));
  }
  try {
    quotaman::Lpt1Printer printer;
    const std::unique_ptr<quotaman::ToneOutput> tones = openToneOutput();
    quotaman::SystemClock clock;
    quotaman::PosixUsersFile usersFile(".");
    quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock});
    return session.run(
        [&](quotaman::Console& console) { quotaman::RunDriver(console, usersFile).run(); });
  } catch (const std::exception& failure) {
    // The run itself reports its failures; this is a start that failed.
    return cannotStart(failure.what());
  }
}
