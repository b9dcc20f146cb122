#include "terminal/posix_terminal_session.h"

#include <unistd.h>

#include <cstdio>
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
  return std::optional<TerminalDisplay>(std::in_place, STDOUT_FILENO, notes,
                                        [] { TerminalMode::abandon(); });
}

std::optional<PlainTextDisplay> plainTextDisplayFor(ScreenOutput screen, SignalNotes& notes) {
  if (screen != ScreenOutput::PlainText) {
    return std::nullopt;
  }
  return std::optional<PlainTextDisplay>(std::in_place, STDOUT_FILENO, notes,
                                         [] { TerminalMode::abandon(); });
}

}  // namespace

TerminalSession::TerminalSession(HostDevices devices, SessionChoices choices)
    : mode_(terminalInput(choices.screen), terminalOutput(choices.screen), notes_),
      terminalDisplay_(terminalDisplayFor(choices.screen, notes_)),
      plainTextDisplay_(plainTextDisplayFor(choices.screen, notes_)),
      display_(terminalDisplay_ ? static_cast<Display&>(*terminalDisplay_) : *plainTextDisplay_),
      keyboard_(STDIN_FILENO, notes_,
                TerminalKeyboard::Hooks{[this] {
                                          if (terminalDisplay_) {
                                            terminalDisplay_->refresh();
                                          }
                                        },
                                        [] { TerminalMode::abandon(); }}),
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
  if (terminalDisplay_) {
    terminalDisplay_->finish(console_.screen());
  } else {
    plainTextDisplay_->finish(console_.screen());
  }
  mode_.restore();
}

}  // namespace quotaman
