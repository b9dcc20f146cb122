/*
 * Blocks signals for the calling thread on construction and restores the mask it found on
 * destruction, so an inner holder leaves an outer one's block in force.
 */
#include "posix/posix_ending_signals.h"

#include <pthread.h>

#include <initializer_list>

namespace quotaman {

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigfillset(&ending);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&ending, fault);
  }
  pthread_sigmask(SIG_BLOCK, &ending, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace quotaman
