#include "printer/posix_lpt1_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

namespace quotaman {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A spooler that stops reading its pipe must not end the program: writing
// to a pipe without a reader raises SIGPIPE, whose default action kills the
// process. The signal is blocked in this thread for the duration of a send,
// and one that the send itself raised is taken back off the pending set
// before the old mask returns, so the write just fails with EPIPE. Unlike
// ignoring SIGPIPE for the whole process this leaves the rest of the
// program, and its other threads, with the disposition they had.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldMask_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr); }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  // Called after a write failed with EPIPE: that write raised SIGPIPE for
  // this thread. One that was already pending belongs to someone else and
  // stays.
  void discardRaised() {
    if (wasPending_) {
      return;
    }
    const timespec noWait{};
    while (sigtimedwait(&pipeSet_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }

 private:
  sigset_t pipeSet_;
  sigset_t oldMask_;
  bool wasPending_ = false;
};

PrinterStatus statusOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return PrinterStatus::OutOfPaper;
    default:
      return PrinterStatus::IoError;
  }
}

// The bytes written to a pipe that its reader has not taken yet, or -1 when
// that cannot be known (not a pipe).
int queuedBytes(int fd) {
  int queued = -1;
  return ::ioctl(fd, FIONREAD, &queued) == 0 ? queued : -1;
}

int pollTimeoutMs(SteadyClock::duration left) {
  // Rounded up so that the wait never ends a little before the deadline
  // and turns into a busy loop of zero-length polls.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 1, 60'000));
}

}  // namespace

Lpt1Printer::Lpt1Printer(std::string path, std::chrono::milliseconds busyTimeout)
    : path_(std::move(path)), busyTimeout_(busyTimeout) {}

Lpt1Printer::~Lpt1Printer() {
  close();
}

PrinterResult Lpt1Printer::send(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    return {};
  }
  if (fd_ < 0) {
    const PrinterStatus opened = open();
    if (opened != PrinterStatus::Ready) {
      return PrinterResult{0, opened};
    }
  }
  return write(bytes);
}

PrinterStatus Lpt1Printer::open() {
  // O_NONBLOCK: opening a named pipe that nobody reads would otherwise hang
  // for good; this way it fails with ENXIO, which is a printer that is not
  // ready. The descriptor stays non-blocking so that a busy printer can be
  // waited for with a deadline. O_NOCTTY in case LPT1 leads to a terminal.
  for (;;) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0666);
    if (fd_ >= 0) {
      struct stat info {};
      fdIsPipe_ = ::fstat(fd_, &info) == 0 && S_ISFIFO(info.st_mode);
      // A program that ignores SIGPIPE for good (the terminal session does)
      // needs no blocking around every write, which would cost three system
      // calls a send.
      struct sigaction current {};
      sigaction(SIGPIPE, nullptr, &current);
      sigpipeIgnored_ = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
      return PrinterStatus::Ready;
    }
    if (errno == EINTR) {
      continue;
    }
    return errno == ENXIO ? PrinterStatus::TimeOut : statusOf(errno);
  }
}

PrinterResult Lpt1Printer::write(std::span<const std::uint8_t> bytes) {
  std::optional<SigpipeBlock> sigpipeBlock;
  if (!sigpipeIgnored_) {
    sigpipeBlock.emplace();
  }
  PrinterResult result{0, PrinterStatus::Ready};
  auto lastProgress = SteadyClock::now();
  int lastQueued = -1;
  while (result.bytesSent < bytes.size()) {
    const std::span<const std::uint8_t> rest = bytes.subspan(result.bytesSent);
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written > 0) {
      result.bytesSent += static_cast<std::size_t>(written);
      lastProgress = SteadyClock::now();
      lastQueued = -1;
      continue;
    }
    const int error = written < 0 ? errno : EAGAIN;  // a write of 0 bytes took nothing: busy
    if (error == EINTR) {
      continue;
    }
    if (error == EPIPE) {
      if (sigpipeBlock) {
        sigpipeBlock->discardRaised();
      }
      result.status = PrinterStatus::IoError;
      return result;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
      result.status = statusOf(error);
      return result;
    }
    // The printer is busy: wait until it can take more, but not longer
    // than the time-out since it last took anything. A pipe makes room for
    // the writer only a page at a time, so a spooler that reads a few
    // hundred bytes a second can keep the write waiting longer than the
    // time-out although it keeps taking bytes; what it has taken shows in
    // the bytes still queued, which then count as progress.
    if (fdIsPipe_) {
      const int queued = queuedBytes(fd_);
      if (queued >= 0 && lastQueued >= 0 && queued < lastQueued) {
        lastProgress = SteadyClock::now();
      }
      lastQueued = queued;
    }
    const auto left = busyTimeout_ - (SteadyClock::now() - lastProgress);
    if (left <= SteadyClock::duration::zero()) {
      result.status = PrinterStatus::TimeOut;
      return result;
    }
    pollfd ready{fd_, POLLOUT, 0};
    if (::poll(&ready, 1, pollTimeoutMs(left)) < 0 && errno != EINTR) {
      result.status = PrinterStatus::IoError;
      return result;
    }
    // Whatever poll said (ready, timed out, or an error condition such as
    // the reader having gone), the next write tells what it means.
  }
  return result;
}

void Lpt1Printer::close() {
  if (fd_ >= 0) {
    // No retry on EINTR: on Linux the descriptor is released either way.
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace quotaman
