// QUOTAMAN: the real devices wired into a console on the terminal.
#include <string>

#include "console/console.h"
#include "console/lpt1_printer.h"
#include "console/system_clock.h"
#include "console/terminal_session.h"
#include "console/tone_player.h"

namespace {

// A short console check until the run itself is wired in: colours, a line
// with PC picture characters, one typed entry shown back.
void consoleDemo(quotaman::Console& console) {
  using quotaman::OutputDevice;
  console.clearScreen();
  console.setColors(15, 1);
  console.clearScreen();
  console.printText(OutputDevice::Screen, "QUOTAMAN console check \xB0\xB1\xB2 \x01");
  console.endLine(OutputDevice::Screen);
  const std::string answer = console.inputText("Type a line: ", quotaman::PromptForm::Plain);
  console.printText(OutputDevice::Screen, "You typed: " + answer);
  console.endLine(OutputDevice::Screen);
  console.normalEnd();
}

}  // namespace

int main() {
  quotaman::Lpt1Printer printer;
  quotaman::TimedToneOutput tones;
  quotaman::SystemClock clock;
  quotaman::TerminalSession session(quotaman::HostDevices{printer, tones, clock});
  return session.run(consoleDemo);
}
