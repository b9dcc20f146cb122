// Every signal that can end the program held back in the calling thread
// while an EndingSignalsHeld lives; one that comes meanwhile is taken once
// it is gone. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT) is never held back: it ends the program whatever the mask.
// Adapter: pthread_sigmask.
//
// Held while a report file is put in place, so that no signal leaves a
// file half made, and while the sound's thread is started, which keeps the
// mask for good: signals meant for the program then reach the program's
// own thread, never the sound's.
#pragma once

#include <signal.h>

namespace quotaman {

class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_{};
};

}  // namespace quotaman
