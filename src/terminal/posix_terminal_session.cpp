#include "terminal/posix_terminal_session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>

namespace quotaman {

TerminalSession::TerminalSession(HostDevices devices)
    : mode_(STDIN_FILENO, STDOUT_FILENO, notes_),
      display_(
          STDOUT_FILENO, notes_, [] { TerminalMode::abandon(); },
          [] { return TerminalMode::takeTerminal(); }),
      keyboard_(STDIN_FILENO, notes_,
                TerminalKeyboard::Hooks{
                    .onWake = [this] { display_.refresh(); },
                    .onTerminalGone = [] { TerminalMode::abandon(); },
                    .takeTerminal = [] { return TerminalMode::takeTerminal(); },
                    // Read as bytes, the two keys do what the terminal's
                    // signals would have done: the handlers act on them.
                    .onQuit = [] { raise(SIGQUIT); },
                    .onSuspend = [] { raise(SIGTSTP); },
                },
                mode_.signalKeys()),
      console_(ConsolePorts{display_, keyboard_, devices.printer, devices.tones, devices.clock}) {
  // The terminal is cleared once, at the start, by the first frame.
  display_.present(console_.screen(), DrawReason::Wait);
}

TerminalSession::~TerminalSession() {
  end();
}

int TerminalSession::run(const std::function<void(Console&)>& program) {
  try {
    program(console_);
    console_.normalEnd();
  } catch (const ProgramEnd& programEnd) {
    end();
    return programEnd.exitStatus;
  } catch (const std::exception& failure) {
    end();
    std::fprintf(stderr, "\nquotaman: %s\n", failure.what());
    return exitFailed;
  }
  end();  // not reached: normalEnd always throws
  return exitFailed;
}

void TerminalSession::end() {
  if (ended_) {
    return;
  }
  ended_ = true;
  display_.finish(console_.screen());
  mode_.restore();
}

}  // namespace quotaman
