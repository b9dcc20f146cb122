#include "terminal/posix_terminal_session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace quotaman {

namespace {

// Plain text leaves the terminal alone: no raw mode on the keys' terminal,
// and no emergency bytes into the text on the way out.
int terminalInput(ScreenOutput screen) {
  return screen == ScreenOutput::Terminal ? STDIN_FILENO : -1;
}
int terminalOutput(ScreenOutput screen) {
  return screen == ScreenOutput::Terminal ? STDOUT_FILENO : -1;
}

std::optional<TerminalDisplay> terminalDisplayFor(ScreenOutput screen, SignalNotes& notes) {
  if (screen != ScreenOutput::Terminal) {
    return std::nullopt;
  }
  return std::optional<TerminalDisplay>(
      std::in_place, STDOUT_FILENO, notes, [] { TerminalMode::abandon(); },
      [] { return TerminalMode::takeTerminal(); });
}

std::optional<PlainTextDisplay> plainTextDisplayFor(ScreenOutput screen, SignalNotes& notes) {
  if (screen != ScreenOutput::PlainText) {
    return std::nullopt;
  }
  return std::optional<PlainTextDisplay>(std::in_place, STDOUT_FILENO, notes);
}

}  // namespace

TerminalSession::TerminalSession(HostDevices devices, SessionChoices choices)
    : mode_(terminalInput(choices.screen), terminalOutput(choices.screen), notes_),
      terminalDisplay_(terminalDisplayFor(choices.screen, notes_)),
      plainTextDisplay_(plainTextDisplayFor(choices.screen, notes_)),
      display_(terminalDisplay_ ? static_cast<Display&>(*terminalDisplay_) : *plainTextDisplay_),
      keyboard_(STDIN_FILENO, notes_,
                TerminalKeyboard::Hooks{
                    .onWake =
                        [this] {
                          if (terminalDisplay_) {
                            terminalDisplay_->refresh();
                          }
                        },
                    .onTerminalGone = [] { TerminalMode::abandon(); },
                    .takeTerminal = [] { return TerminalMode::takeTerminal(); },
                    // Read as bytes, the two keys do what the terminal's
                    // signals would have done: the handlers act on them.
                    .onQuit = [] { raise(SIGQUIT); },
                    .onSuspend = [] { raise(SIGTSTP); },
                },
                mode_.signalKeys()),
      answeringKeyboard_(keyboard_, std::move(choices.answers)),
      console_(ConsolePorts{display_, answeringKeyboard_, devices.printer, devices.tones,
                            devices.clock}) {
  // The terminal is cleared once, at the start, by the first frame.
  display_.present(console_.screen(), DrawReason::Wait);
}

TerminalSession::~TerminalSession() {
  end();
}

int TerminalSession::run(const std::function<void(Console&)>& program) {
  int exitStatus = exitFailed;  // normalEnd always throws
  try {
    program(console_);
    console_.normalEnd();
  } catch (const ProgramEnd& programEnd) {
    exitStatus = programEnd.exitStatus;
    failure_ = programEnd.failure;
  } catch (const TextOutputFailure&) {
    // Said below, once the session has ended.
  } catch (const std::exception& failure) {
    end();
    std::fprintf(stderr, "\nquotaman: %s\n", failure.what());
    return exitFailed;
  }
  end();
  // Text that could not be written is a failed run whatever the run did;
  // the one line says why, on standard error, which may be a log.
  if (plainTextDisplay_ && plainTextDisplay_->failureErrno() != 0) {
    std::fprintf(stderr, "quotaman: standard output: %s\n",
                 std::strerror(plainTextDisplay_->failureErrno()));
    return exitFailed;
  }
  return exitStatus;
}

void TerminalSession::end() {
  if (ended_) {
    return;
  }
  ended_ = true;
  if (terminalDisplay_) {
    terminalDisplay_->finish(console_.screen());
  } else {
    plainTextDisplay_->finish(console_.screen());
  }
  mode_.restore();
}

}  // namespace quotaman
