#include "terminal/posix_standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace quotaman {

StandardStreams openAbsentStandardStreams() noexcept {
  StandardStreams streams;
  bool* const wasAbsent[] = {&streams.inputWasAbsent, &streams.outputWasAbsent,
                             &streams.errorWasAbsent};
  // In order from 0, so that the lowest free number, which open() takes, is
  // the one being filled.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    *wasAbsent[fd] = true;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      streams.openErrno = errno;
      return streams;
    }
    if (opened != fd) {
      // Not expected, the lower numbers being valid; moved all the same.
      const int moved = dup2(opened, fd);
      const int dupErrno = errno;
      ::close(opened);
      if (moved != fd) {
        streams.openErrno = dupErrno;
        return streams;
      }
    }
  }
  return streams;
}

bool pipeSignalEnds() {
  struct sigaction action {};
  sigset_t blocked;
  if (sigaction(SIGPIPE, nullptr, &action) != 0 || sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) {
    return false;
  }
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL &&
         sigismember(&blocked, SIGPIPE) == 0;
}

}  // namespace quotaman
