// QUOTAMAN: the real devices wired into a console on the terminal, and the
// run started in the board's directory, the current one.
#include "console/lpt1_printer.h"
#include "console/system_clock.h"
#include "console/terminal_session.h"
#include "console/tone_player.h"
#include "run/run_driver.h"

int main() {
  quotaman::Lpt1Printer printer;
  quotaman::TimedToneOutput tones;
  quotaman::SystemClock clock;
  quotaman::TerminalSession session(quotaman::HostDevices{printer, tones, clock});
  return session.run([](quotaman::Console& console) { quotaman::RunDriver(console).run(); });
}
