// The printer on LPT1: the file `LPT1` in the current directory, written
// byte for byte. A sysop who wants paper points LPT1 at the printer device
// (a symlink) or at a named pipe that a spooler reads; left alone it is a
// plain file that collects the report. Adapter of PrinterPort: POSIX open,
// fstat and write on that file, poll through DescriptorWait
// (posix/posix_descriptor_wait.h) while it is busy, ioctl(FIONREAD) on a pipe,
// ioctl(TIOCGDEV) on a terminal, and readlink of /proc/self/fd, lstat and
// unlink to take back an empty file it made where it must not write.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "console/devices.h"
#include "posix/posix_descriptor_wait.h"

namespace quotaman {

// True when both descriptors lead to the same terminal, under whatever
// names: /dev/tty, /dev/pts/3 and a second open of either are one terminal.
bool isSameTerminal(int fd, int otherFd);

class Lpt1Printer : public PrinterPort {
 public:
  // How long the printer may stay busy without taking a single byte before
  // the program gives up on it. The parallel port of the PC gave a busy
  // printer a similar grace; a slow printer that keeps taking bytes is never
  // timed out.
  static constexpr std::chrono::milliseconds defaultBusyTimeout{10'000};

  // Where the report must never go. All are checked on the file LPT1 leads
  // to once it is open, by its identity, so that no link, hard link or case
  // of a name leads around them: LPT1 that is the board's USERS
  // (isUsersFile, given the device and inode of the opened LPT1), the
  // terminal the screen is drawn on (screenFd), another terminal the
  // program reads or writes (runTerminalFds: the keys' terminal, standard
  // error's) or, with controllingTerminal, the program's controlling
  // terminal (/dev/tty, open or not) is a printer that cannot be opened, an
  // I/O error, and nothing is written to it. A printer on a terminal line
  // of its own stays a printer.
  struct Refused {
    std::function<bool(dev_t, ino_t)> isUsersFile = {};
    int screenFd = -1;
    std::vector<int> runTerminalFds = {};
    bool controllingTerminal = false;
  };

  explicit Lpt1Printer(std::string path = "LPT1",
                       std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
  ~Lpt1Printer() override;
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  void refuse(Refused refused) { refused_ = std::move(refused); }
  // What ends a wait for a busy printer early: Ctrl-Break, as the keyboard
  // learns of it. None: only the printer and the time-out end the wait.
  void watchBreak(BreakWatch& watch) { breakWatch_ = &watch; }
  void stopWatchingBreak() { breakWatch_ = nullptr; }

  // Opens the file for appending at the first call, never before, so a run
  // that prints nothing leaves no LPT1 behind. The failures the system
  // reports become the printer's own: a full disk or device is out of
  // paper, a pipe without a reader or a printer that stays busy is a
  // time-out, everything else an I/O error; the result's detail says what
  // the system said. Ctrl-Break during a wait for a busy printer ends the
  // send with Interrupted.
  PrinterResult send(std::span<const std::uint8_t> bytes) override;
  void close() override;
  // Called before a wait for a busy printer, once per send, so that what
  // the program shows is brought up to date before it stalls; told how
  // many bytes of the send the printer has taken by then.
  using BeforeWait = std::function<void(std::size_t sent)>;
  void setBeforeWait(BeforeWait beforeWait) { beforeWait_ = std::move(beforeWait); }
  void setBeforeWait(std::function<void()> beforeWait) {
    beforeWait_ =
        beforeWait ? BeforeWait([beforeWait](std::size_t) { beforeWait(); }) : BeforeWait();
  }

 private:
  // When the printer last took bytes, as a pipe to a spooler shows it too.
  struct Progress;

  PrinterResult open();
  // Why the opened LPT1 must not be written (info: what it is), or none.
  const char* refusalOf(int fd, struct stat& info) const;
  PrinterResult write(std::span<const std::uint8_t> bytes);
  // After a write that took nothing: waits until the printer can take more
  // (nothing), or says how the send ends.
  std::optional<PrinterResult> waitForRoom(DescriptorWait& room, Progress& progress,
                                           std::size_t sent);
  PrinterResult failure(PrinterStatus status, std::size_t bytesSent, std::string why) const;

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  Refused refused_;
  BreakWatch* breakWatch_ = nullptr;
  BeforeWait beforeWait_;
  int fd_ = -1;
  bool sigpipeIgnored_ = false;  // looked up when LPT1 is opened
  bool fdIsPipe_ = false;        // LPT1 is a named pipe to a spooler
};

}  // namespace quotaman
