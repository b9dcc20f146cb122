// QUOTAMAN: the one place where the real devices are chosen and wired into
// a console on the terminal, and the run started on the board in the
// current directory.
#include <memory>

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

}  // namespace

int main() {
  quotaman::Lpt1Printer printer;
  const std::unique_ptr<quotaman::ToneOutput> tones = openToneOutput();
  quotaman::SystemClock clock;
  quotaman::PosixUsersFile usersFile(".");
  quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock});
  return session.run(
      [&](quotaman::Console& console) { quotaman::RunDriver(console, usersFile).run(); });
}
