// The printer on LPT1: the file `LPT1` in the current directory, written
// byte for byte. A sysop who wants paper points LPT1 at the printer device
// (a symlink) or at a named pipe that a spooler reads; left alone it is a
// plain file that collects the report. Adapter of PrinterPort: POSIX open,
// write and poll on that file.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "console/devices.h"

namespace quotaman {

class Lpt1Printer : public PrinterPort {
 public:
  // How long the printer may stay busy without taking a single byte before
  // the program gives up on it. The parallel port of the PC gave a busy
  // printer a similar grace; a slow printer that keeps taking bytes is never
  // timed out.
  static constexpr std::chrono::milliseconds defaultBusyTimeout{10'000};

  explicit Lpt1Printer(std::string path = "LPT1",
                       std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
  ~Lpt1Printer() override;
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  // Opens the file for appending at the first call, never before, so a run
  // that prints nothing leaves no LPT1 behind. The failures the system
  // reports become the printer's own: a full disk or device is out of
  // paper, a pipe without a reader or a printer that stays busy is a
  // time-out, everything else an I/O error.
  PrinterResult send(std::span<const std::uint8_t> bytes) override;
  void close() override;

 private:
  PrinterStatus open();
  PrinterResult write(std::span<const std::uint8_t> bytes);

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  int fd_ = -1;
  bool sigpipeIgnored_ = false;  // looked up when LPT1 is opened
  bool fdIsPipe_ = false;        // LPT1 is a named pipe to a spooler
};

}  // namespace quotaman
