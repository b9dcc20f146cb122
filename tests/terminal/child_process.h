// Runs part of a test in a forked child, for what would change the test
// process itself for good: its standard descriptors, its signal handlers,
// its controlling terminal, a crash. The child reports through its exit
// status and, where it has more to say, through a pipe.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace quotaman::testing {

class ChildProcess {
 public:
  // Starts body in a child, whose exit status is what body returns. The
  // child leaves by _exit: nothing of the test process (GoogleTest's
  // listeners, static destructors, buffered output) runs twice.
  explicit ChildProcess(const std::function<int()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the child to end, at most timeoutMs, and returns its wait
  // status; std::nullopt when it had not ended by then (it is then killed).
  std::optional<int> wait(int timeoutMs = 10'000);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// "exit 3", "signal 15", "stopped 19" as the status reads.
std::string describeWaitStatus(int status);

// The status a shell reports for it: the exit code, or 128 + the signal.
int shellStatus(int status);

}  // namespace quotaman::testing
