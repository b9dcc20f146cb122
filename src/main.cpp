// QUOTAMAN: the real devices wired into a console on the terminal, and the
// run started in the board's directory, the current one.
#include "console/lpt1_printer.h"
#include "console/sdl_tone_output.h"
#include "console/system_clock.h"
#include "console/terminal_session.h"
#include "run/run_driver.h"

int main() {
  quotaman::Lpt1Printer printer;
  const std::unique_ptr<quotaman::ToneOutput> tones = quotaman::openToneOutput();
  quotaman::SystemClock clock;
  quotaman::TerminalSession session(quotaman::HostDevices{printer, *tones, clock});
  return session.run([](quotaman::Console& console) { quotaman::RunDriver(console).run(); });
}
