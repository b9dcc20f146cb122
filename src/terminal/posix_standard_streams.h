// The standard input, output and error made valid before the program opens
// anything else. A program started with one of them closed (`quotaman <&-`)
// would otherwise be handed that number by its own first open: the self-pipe
// would become standard input, the frames would go into a file. An absent
// one is opened on /dev/null instead, so a closed input reads as an input at
// its end, and a closed output or error as one that takes everything.
// Adapter: fcntl(2) and open(2) on descriptors 0, 1 and 2; sigaction(2) and
// sigprocmask(2) for SIGPIPE.
#pragma once

namespace quotaman {

struct StandardStreams {
  // Which of the three were closed at the start (and are now /dev/null).
  bool inputWasAbsent = false;
  bool outputWasAbsent = false;
  bool errorWasAbsent = false;
  // The errno of a failed open of /dev/null, 0 when all three are valid.
  int openErrno = 0;
};

// Call first thing in main, before any file, pipe, thread or library opens
// a descriptor.
StandardStreams openAbsentStandardStreams() noexcept;

// Whether SIGPIPE would end the program as it ends a filter whose reader
// went away: its action the default one and the signal not blocked, as the
// program was started. One started with it ignored or blocked (as some
// parents start their children, to have every failed write told) says the
// failed write instead. Asked before anything changes SIGPIPE's action.
bool pipeSignalEnds();

}  // namespace quotaman
