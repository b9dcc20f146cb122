#include "terminal/posix_terminal_session.h"

#include <unistd.h>

#include <csignal>
#include <utility>

namespace quotaman {

namespace {

// Plain text and the hidden screen leave the terminal alone: no raw mode on the keys' terminal,
// and no emergency bytes into the text on the way out.
int terminalInput(ScreenOutput screen) {
  return screen == ScreenOutput::Terminal ? STDIN_FILENO : -1;
}
int terminalOutput(ScreenOutput screen) {
  return screen == ScreenOutput::Terminal ? STDOUT_FILENO : -1;
}

std::optional<TerminalDisplay> terminalDisplayFor(ScreenOutput screen, SignalNotes& notes,
                                                  const SessionSettings& settings) {
  if (screen != ScreenOutput::Terminal) {
    return std::nullopt;
  }
  return std::optional<TerminalDisplay>(
      std::in_place, STDOUT_FILENO, notes, [] { TerminalMode::abandon(); },
      [] { return TerminalMode::takeTerminal(); },
      FrameSettings{settings.terminal, settings.glyphs.value_or(GlyphWidth::Unicode)});
}

std::optional<PlainTextDisplay> plainTextDisplayFor(ScreenOutput screen, SignalNotes& notes,
                                                    const SessionSettings& settings) {
  if (screen != ScreenOutput::PlainText) {
    return std::nullopt;
  }
  return std::optional<PlainTextDisplay>(std::in_place, STDOUT_FILENO, notes,
                                         settings.plainTextRows, settings.text);
}

}  // namespace

TerminalSession::TerminalSession(ScreenOutput screen, SessionSettings settings)
    : mode_(terminalInput(screen), terminalOutput(screen), notes_, settings.terminal),
      terminalDisplay_(terminalDisplayFor(screen, notes_, settings)),
      plainTextDisplay_(plainTextDisplayFor(screen, notes_, settings)),
      display_(terminalDisplay_    ? static_cast<Display&>(*terminalDisplay_)
               : plainTextDisplay_ ? static_cast<Display&>(*plainTextDisplay_)
                                   : hiddenDisplay_),
      keyboard_(STDIN_FILENO, notes_,
                TerminalKeyboard::Hooks{
                    .onTerminalGone = [] { TerminalMode::abandon(); },
                    .takeTerminal = [] { return TerminalMode::takeTerminal(); },
                    // Read as bytes, the two keys do what the terminal's
                    // signals would have done: the handlers act on them.
                    .onQuit = [] { raise(SIGQUIT); },
                    .onSuspend = [] { raise(SIGTSTP); },
                },
                mode_.signalKeys()) {
  if (terminalDisplay_ && !settings.glyphs) {
    terminalDisplay_->measureGlyphWidth(
        [this](int timeoutMs) { keyboard_.expectCursorReport(timeoutMs); },
        [this] { keyboard_.lookForCursorReport(); });
    keyboard_.setOnCursorReport(
        [this](CursorReport report) { terminalDisplay_->glyphColumnAnswered(report.column); });
  }
}

TerminalSession::~TerminalSession() {
  if (!ended_) {
    end(PcScreen{});
  }
}

void TerminalSession::refresh() {
  if (terminalDisplay_) {
    terminalDisplay_->refresh();
  }
}

void TerminalSession::ringBell() {
  if (terminalDisplay_) {
    terminalDisplay_->ringBell();
  }
}

void TerminalSession::end(const PcScreen& screen) {
  if (ended_) {
    return;
  }
  ended_ = true;
  if (terminalDisplay_) {
    // An answer about the cursor still on its way is read here, not left
    // for the shell; it may still change the glyphs of the last frame.
    // The terminal shows the frames made so far while it is awaited.
    terminalDisplay_->sendHeldFrames();
    static_cast<void>(keyboard_.settleCursorReport());
    terminalDisplay_->finish(screen);
  } else if (plainTextDisplay_) {
    plainTextDisplay_->finish(screen);
  }
  mode_.restore();
}

int TerminalSession::textFailureErrno() const {
  return plainTextDisplay_ ? plainTextDisplay_->failureErrno() : 0;
}

}  // namespace quotaman
