#include "printer/posix_lpt1_printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

bool isSameTerminal(int fd, int otherFd) {
  if (::isatty(fd) != 1 || ::isatty(otherFd) != 1) {
    return false;
  }
  // TIOCGDEV gives the device of the terminal behind the descriptor, which
  // for /dev/tty is the controlling terminal itself, not /dev/tty's own
  // number.
  unsigned int device = 0;
  unsigned int otherDevice = 0;
  if (::ioctl(fd, TIOCGDEV, &device) == 0 && ::ioctl(otherFd, TIOCGDEV, &otherDevice) == 0) {
    return device == otherDevice;
  }
  struct stat info {};
  struct stat otherInfo {};
  return ::fstat(fd, &info) == 0 && ::fstat(otherFd, &otherInfo) == 0 &&
         info.st_rdev == otherInfo.st_rdev;
}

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
    PrinterResult opened = open();
    if (opened.status != PrinterStatus::Ready) {
      return opened;
    }
  }
  return write(bytes);
}

PrinterResult Lpt1Printer::failure(PrinterStatus status, std::size_t bytesSent,
                                   std::string why) const {
  return PrinterResult{bytesSent, status, path_ + ": " + why};
}

namespace {

int openRetrying(const std::string& path, int flags) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0 || errno != EINTR) {
      return fd;
    }
  }
}

// Takes back the empty file that opening `fd` made through a link to
// nowhere, where it must not stay (it would be taken for the board's
// USERS). Only the very file made, found by what the descriptor leads to,
// and only while it is still empty.
void removeMadeFile(int fd, const struct stat& made) {
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = ::readlink(procPath, target, sizeof target - 1);
  if (length <= 0) {
    return;
  }
  target[length] = '\0';
  struct stat there {};
  if (made.st_size == 0 && ::lstat(target, &there) == 0 && S_ISREG(there.st_mode) &&
      there.st_dev == made.st_dev && there.st_ino == made.st_ino && there.st_size == 0) {
    ::unlink(target);
  }
}

// LPT1 opened as it is, or made where it is not there yet: a plain file of
// its own, or, where LPT1 is a link to a file not there yet (O_EXCL does
// not follow it), that file, which madeThroughLink then says.
int openOrMake(const std::string& path, int flags, bool& madeThroughLink) {
  int fd = openRetrying(path, flags);
  if (fd < 0 && errno == ENOENT) {
    fd = openRetrying(path, flags | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) {
      fd = openRetrying(path, flags | O_CREAT);
      madeThroughLink = fd >= 0;
    }
  }
  return fd;
}

// A program that ignores SIGPIPE for good (the terminal session does)
// needs no blocking around every write, which would cost three system
// calls a send.
bool sigpipeIgnoredForGood() {
  struct sigaction current {};
  sigaction(SIGPIPE, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

PrinterResult Lpt1Printer::open() {
  // O_NONBLOCK: opening a named pipe that nobody reads would otherwise hang
  // for good; this way it fails with ENXIO, which is a printer that is not
  // ready. The descriptor stays non-blocking so that a busy printer can be
  // waited for with a deadline. O_NOCTTY in case LPT1 leads to a terminal.
  // Opening for appending changes neither a file nor its time stamps, so
  // what it leads to can be looked at before anything is written.
  constexpr int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool madeThroughLink = false;
  const int fd = openOrMake(path_, flags, madeThroughLink);
  if (fd < 0) {
    const int error = errno;
    return failure(error == ENXIO ? PrinterStatus::TimeOut : statusOf(error), 0,
                   std::strerror(error));
  }
  struct stat info {};
  if (const char* refusal = refusalOf(fd, info)) {
    if (madeThroughLink) {
      removeMadeFile(fd, info);
    }
    ::close(fd);
    return failure(PrinterStatus::IoError, 0, refusal);
  }
  fd_ = fd;
  fdIsPipe_ = S_ISFIFO(info.st_mode);
  sigpipeIgnored_ = sigpipeIgnoredForGood();
  return {};
}

const char* Lpt1Printer::refusalOf(int fd, struct stat& info) const {
  if (::fstat(fd, &info) != 0) {
    return std::strerror(errno);
  }
  if (refused_.isUsersFile && refused_.isUsersFile(info.st_dev, info.st_ino)) {
    return "leads to the board's USERS file";
  }
  if (refused_.screenFd >= 0 && isSameTerminal(fd, refused_.screenFd)) {
    return "leads to the terminal the screen is drawn on";
  }
  for (const int runTerminalFd : refused_.runTerminalFds) {
    if (isSameTerminal(fd, runTerminalFd)) {
      return "leads to a terminal the program reads or writes";
    }
  }
  // Only the controlling terminal itself tells its session (TIOCGSID
  // fails on any other terminal); LPT1 was opened O_NOCTTY, so it cannot
  // have become it.
  if (refused_.controllingTerminal && ::isatty(fd) == 1 && ::tcgetsid(fd) == ::getsid(0)) {
    return "leads to the program's controlling terminal";
  }
  return nullptr;
}

// A pipe makes room for the writer only a page at a time, so a spooler that
// reads a few hundred bytes a second can keep the write waiting longer than
// the time-out although it keeps taking bytes; what it has taken shows in
// the bytes still queued, which then count as progress.
struct Lpt1Printer::Progress {
  SteadyClock::time_point lastTook = SteadyClock::now();
  int lastQueued = -1;
  bool waited = false;  // the send has waited for the printer before

  void took() {
    lastTook = SteadyClock::now();
    lastQueued = -1;
  }
  // True when the pipe holds fewer bytes than at the last look.
  bool queueShrank(int fd) {
    const int queued = queuedBytes(fd);
    const bool shrank = queued >= 0 && lastQueued >= 0 && queued < lastQueued;
    if (shrank) {
      lastTook = SteadyClock::now();
    }
    lastQueued = queued;
    return shrank;
  }
};

PrinterResult Lpt1Printer::write(std::span<const std::uint8_t> bytes) {
  std::optional<SigpipeBlock> sigpipeBlock;
  if (!sigpipeIgnored_) {
    sigpipeBlock.emplace();
  }
  DescriptorWait room(fd_, Readiness::Writable, breakWatch_);
  Progress progress;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const std::span<const std::uint8_t> rest = bytes.subspan(sent);
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
      progress.took();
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
      return failure(PrinterStatus::IoError, sent, std::strerror(error));
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
      return failure(statusOf(error), sent, std::strerror(error));
    }
    if (const std::optional<PrinterResult> end = waitForRoom(room, progress, sent)) {
      return *end;
    }
  }
  return PrinterResult{sent, PrinterStatus::Ready};
}

std::optional<PrinterResult> Lpt1Printer::waitForRoom(DescriptorWait& room, Progress& progress,
                                                      std::size_t sent) {
  // The printer is busy: wait until it can take more, but not longer than
  // the time-out since it last took anything, and not past a Ctrl-Break.
  if (!progress.waited) {
    progress.waited = true;
    if (beforeWait_) {
      beforeWait_(sent);
    }
  }
  if (fdIsPipe_) {
    progress.queueShrank(fd_);
  }
  switch (room.until(progress.lastTook + busyTimeout_)) {
    case WaitEnd::Ready:
      // Whatever poll said about the printer (ready, or an error condition
      // such as the reader having gone), the next write tells what it means.
      return std::nullopt;
    case WaitEnd::Break:
      return PrinterResult{sent, PrinterStatus::Interrupted};
    case WaitEnd::Failed:
      return failure(PrinterStatus::IoError, sent, std::strerror(errno));
    case WaitEnd::Deadline:
      if (fdIsPipe_ && progress.queueShrank(fd_)) {
        return std::nullopt;  // the spooler took some meanwhile: it has its time again
      }
      return failure(
          PrinterStatus::TimeOut, sent,
          "took nothing for " +
              std::to_string(std::chrono::ceil<std::chrono::seconds>(busyTimeout_).count()) + " s");
    case WaitEnd::Note:
      break;  // not asked for: the wait goes on through notes
  }
  return std::nullopt;
}

void Lpt1Printer::close() {
  if (fd_ >= 0) {
    // No retry on EINTR: on Linux the descriptor is released either way.
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace quotaman
