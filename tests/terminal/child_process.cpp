#include "terminal/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>

#include <cerrno>
#include <stdexcept>

namespace quotaman::testing {

ChildProcess::ChildProcess(const std::function<int()>& body) {
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    int status = 125;
    try {
      status = body();
    } catch (...) {
      status = 126;
    }
    _exit(status);
  }
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::optional<int> ChildProcess::wait(int timeoutMs) {
  // The child's pidfd becomes readable when it ends, so the wait is bounded
  // and a child that hangs fails the test instead of hanging it.
  // (Through syscall(): the wrapper of this glibc is declared for C alone.)
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    int ready = 0;
    do {
      ready = poll(&ended, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    close(pidfd);
    if (ready == 0) {
      return std::nullopt;
    }
  }
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) {
    return std::nullopt;
  }
  reaped_ = true;
  return status;
}

std::string describeWaitStatus(int status) {
  if (WIFEXITED(status)) {
    return "exit " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "signal " + std::to_string(WTERMSIG(status));
  }
  if (WIFSTOPPED(status)) {
    return "stopped " + std::to_string(WSTOPSIG(status));
  }
  return "status " + std::to_string(status);
}

int shellStatus(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return -1;
}

}  // namespace quotaman::testing
