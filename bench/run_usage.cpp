// Runs a command and writes what it cost to a file, as /usr/bin/time does,
// but to the microsecond:
//
//   quotaman-bench-usage OUTPUT COMMAND [ARGUMENT...]
//
// OUTPUT gets one line: wall nanoseconds, user and system CPU microseconds,
// peak resident memory in KiB (the kernel's ru_maxrss), and the exit status
// (128 plus the signal's number when a signal ended the command). The exit
// status of this program is the command's.
//
// /usr/bin/time gives CPU time to a hundredth of a second, too coarse for a
// program that should need well under a tenth. The figures are the child's
// alone: it is forked from this small process, whose few pages are all it
// brings into the kernel's peak-memory count (the kernel keeps the larger of
// the peaks before and after exec), and it runs nothing before exec. A child
// spawned straight from the benchmark's Python would carry Python's pages.
//
// Like /usr/bin/time, this process ignores Ctrl-C and Ctrl-\ while the
// command runs, so that a key typed into a terminal ends the command only.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

std::int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t microseconds(const timeval& value) {
  return static_cast<std::int64_t>(value.tv_sec) * 1'000'000 + value.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const std::int64_t startNs = monotonicNs();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 127;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);

  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 127;
    }
  }
  const std::int64_t wallNs = monotonicNs() - startNs;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::FILE* output = std::fopen(argv[1], "w");
  if (output == nullptr) {
    std::perror(argv[1]);
    return 127;
  }
  std::fprintf(output, "%lld %lld %lld %ld %d\n", static_cast<long long>(wallNs),
               static_cast<long long>(microseconds(usage.ru_utime)),
               static_cast<long long>(microseconds(usage.ru_stime)), usage.ru_maxrss, exitStatus);
  if (std::fclose(output) != 0) {
    std::perror(argv[1]);
    return 127;
  }
  return exitStatus;
}
