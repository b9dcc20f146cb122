#include "printer/posix_lpt1_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "support/fake_devices.h"
#include "support/scratch_files.h"

namespace quotaman {
namespace {

using namespace std::chrono_literals;
using testing::readFile;
using testing::runErrorOf;
using testing::TempDir;

// A short busy time-out keeps the tests that run into it quick.
constexpr std::chrono::milliseconds testTimeout = 50ms;

// ---- Scratch files, pipes and limits ----------------------------------------

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string pattern(std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>('A' + i % 26);
  }
  return text;
}

// The reading end of a named pipe, held by the test in place of a spooler.
class PipeReader {
 public:
  // Opened without blocking, so the printer can open the writing end next.
  explicit PipeReader(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd_, 0);
  }
  ~PipeReader() { close(); }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // Shrinks the pipe to one page so that a few kilobytes fill it; returns
  // the capacity the system granted.
  std::size_t shrink() { return static_cast<std::size_t>(::fcntl(fd_, F_SETPIPE_SZ, 4096)); }
  void makeBlocking() { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK); }

  // Everything in the pipe right now (non-blocking reader) or up to the
  // writer's close (blocking reader).
  std::string readAll() {
    std::string got;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) {
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  std::string readSome(std::size_t count) {
    std::string got(count, '\0');
    const ssize_t n = ::read(fd_, got.data(), count);
    got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return got;
  }
  void close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_ = -1;
};

// Limits the size of files this process writes, the way a full disk or a
// quota stops a spool file. SIGXFSZ is ignored meanwhile so that the write
// fails with EFBIG instead of the signal ending the test run.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    const rlimit limit{bytes, old_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  struct sigaction oldAction_ {};
};

bool sigpipeBlocked() {
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, SIGPIPE) == 1;
}

bool sigpipePending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

// ---- The file --------------------------------------------------------------

TEST(Lpt1Printer, AppendsEveryByteUnchangedToAnExistingFile) {
  TempDir dir;
  const std::string path = dir.file("LPT1");
  std::ofstream(path, std::ios::binary) << "EARLIER RUN\r\n";
  const std::string binary("\x00\x1a\xff\x0c", 4);
  {
    Lpt1Printer printer(path);
    EXPECT_EQ(printer.send(bytesOf("QUOTAMAN")).status, PrinterStatus::Ready);
    const PrinterResult result = printer.send(bytesOf(binary));
    EXPECT_EQ(result.status, PrinterStatus::Ready);
    EXPECT_EQ(result.bytesSent, binary.size());
    EXPECT_EQ(printer.send(bytesOf("\r\n")).bytesSent, 2u);
    printer.close();
    printer.close();  // a second close does nothing
  }
  EXPECT_EQ(readFile(path), "EARLIER RUN\r\nQUOTAMAN" + binary + "\r\n");
}

TEST(Lpt1Printer, CreatesTheFileAtTheFirstSendAndNotBefore) {
  TempDir dir;
  const std::string path = dir.file("LPT1");
  {
    Lpt1Printer unused(path);
    unused.close();
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a run that printed nothing made LPT1";

  Lpt1Printer printer(path);
  EXPECT_EQ(printer.send({}).status, PrinterStatus::Ready);
  EXPECT_FALSE(std::filesystem::exists(path)) << "an empty send made LPT1";
  EXPECT_EQ(printer.send(bytesOf("x")).status, PrinterStatus::Ready);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777u, 0666u & ~mask);
}

TEST(Lpt1Printer, WhatTheSystemReportsBecomesThePrinterStatus) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> makeLpt1;  // returns its path
    PrinterStatus expected;
  };
  const Case cases[] = {
      {"a full device is out of paper",
       [](const TempDir& dir) {
         std::filesystem::create_symlink("/dev/full", dir.file("LPT1"));
         return dir.file("LPT1");
       },
       PrinterStatus::OutOfPaper},
      {"a directory cannot be written: I/O error",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("LPT1"));
         return dir.file("LPT1");
       },
       PrinterStatus::IoError},
      {"a path that leads nowhere: I/O error",
       [](const TempDir& dir) { return dir.file("no-such-folder/LPT1"); }, PrinterStatus::IoError},
      {"a named pipe that nobody reads is not ready: time-out",
       [](const TempDir& dir) {
         EXPECT_EQ(::mkfifo(dir.file("LPT1").c_str(), 0600), 0);
         return dir.file("LPT1");
       },
       PrinterStatus::TimeOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Lpt1Printer printer(c.makeLpt1(dir), testTimeout);
    const PrinterResult result = printer.send(bytesOf("HEADER"));
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(result.bytesSent, 0u);
  }
}

// ---- A spooler on a named pipe ------------------------------------------------

TEST(Lpt1Printer, ASpoolerThatStopsReadingIsAnIoErrorNotTheEndOfTheProgram) {
  // The default action of SIGPIPE would end this test process.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  struct sigaction old {};
  ::sigaction(SIGPIPE, &byDefault, &old);

  TempDir dir;
  PipeReader spooler(dir.file("LPT1"));
  Lpt1Printer printer(dir.file("LPT1"), testTimeout);
  EXPECT_EQ(printer.send(bytesOf("PAGE 1\r\n")).status, PrinterStatus::Ready);
  EXPECT_EQ(spooler.readSome(4), "PAGE");
  spooler.close();

  const PrinterResult result = printer.send(bytesOf("PAGE 2\r\n"));
  EXPECT_EQ(result.status, PrinterStatus::IoError);
  EXPECT_EQ(result.bytesSent, 0u);
  EXPECT_FALSE(sigpipePending()) << "the SIGPIPE of the failed write is left pending";
  EXPECT_FALSE(sigpipeBlocked()) << "the signal mask was not restored";

  ::sigaction(SIGPIPE, &old, nullptr);
}

TEST(Lpt1Printer, ASlowSpoolerIsABusyPrinterNotAFailedOne) {
  // The reader takes 512 bytes every 4 ms, so the 24 KiB need about 200 ms
  // in all, longer than the time-out; but no single wait comes near it.
  constexpr auto timeout = 150ms;
  TempDir dir;
  PipeReader spooler(dir.file("LPT1"));
  spooler.shrink();
  Lpt1Printer printer(dir.file("LPT1"), timeout);
  const std::string report = pattern(24 * 1024);
  ASSERT_EQ(printer.send(bytesOf(report).first(1)).status, PrinterStatus::Ready);

  spooler.makeBlocking();  // the writer is open now: reads end at its close
  std::string received;
  std::thread reader([&] {
    for (std::string chunk = spooler.readSome(512); !chunk.empty(); chunk = spooler.readSome(512)) {
      received += chunk;
      std::this_thread::sleep_for(4ms);
    }
  });
  const PrinterResult result = printer.send(bytesOf(report).subspan(1));
  printer.close();
  reader.join();

  EXPECT_EQ(result.status, PrinterStatus::Ready);
  EXPECT_EQ(result.bytesSent, report.size() - 1);
  EXPECT_TRUE(received == report) << "received " << received.size() << " of " << report.size();
}

TEST(Lpt1Printer, APrinterThatTakesNothingForTheTimeOutTimesOut) {
  TempDir dir;
  PipeReader spooler(dir.file("LPT1"));
  const std::size_t capacity = spooler.shrink();
  Lpt1Printer printer(dir.file("LPT1"), testTimeout);
  const std::string report = pattern(3 * capacity);

  const auto start = std::chrono::steady_clock::now();
  const PrinterResult result = printer.send(bytesOf(report));
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(result.status, PrinterStatus::TimeOut);
  const std::string received = spooler.readAll();
  EXPECT_GT(result.bytesSent, 0u);
  EXPECT_EQ(result.bytesSent, received.size()) << "bytesSent must count what went out";
  EXPECT_TRUE(received == report.substr(0, received.size()));
  EXPECT_GE(waited, testTimeout) << "gave up before the printer had its time";
}

// ---- Through the console -------------------------------------------------------

TEST(Lpt1PrinterConsole, AFailureMidReportKeepsWhatWasPrintedAndRaisesItsError) {
  enum class Trouble { FileSizeLimit, SpoolerGone, SpoolerStuck };
  struct Case {
    const char* name;
    Trouble trouble;
    int expectedError;
  };
  const Case cases[] = {
      {"the disk fills in the middle of an item: out of paper", Trouble::FileSizeLimit, 27},
      {"the spooler went away between two items: I/O error", Trouble::SpoolerGone, 57},
      {"the spooler stops taking bytes in an item: time-out", Trouble::SpoolerStuck, 24},
  };
  // The first line, then an item long enough to overflow one page of pipe
  // (the console breaks it into printer lines of 80).
  const std::string firstLine = "RATIO REPORT";
  const std::string longItem = pattern(5000);
  testing::ConsoleRig reference;
  reference.console.printText(OutputDevice::Printer, firstLine);
  reference.console.endLine(OutputDevice::Printer);
  const std::size_t firstLineBytes = reference.printer.bytes().size();
  reference.console.printText(OutputDevice::Printer, longItem);
  const std::string wholeOutput = reference.printer.bytes();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("LPT1");
    std::optional<PipeReader> spooler;
    std::optional<FileSizeLimit> limit;
    if (c.trouble == Trouble::FileSizeLimit) {
      limit.emplace(firstLineBytes + 100);
    } else {
      spooler.emplace(path);
      spooler->shrink();
    }

    testing::ScriptedKeyboard keyboard;
    testing::FakeToneOutput tones;
    testing::FixedClock clock;
    testing::CountingDisplay display;
    Lpt1Printer printer(path, testTimeout);
    Console console{ConsolePorts{display, keyboard, printer, tones, clock}};

    console.printText(OutputDevice::Printer, firstLine);
    console.endLine(OutputDevice::Printer);
    std::string received;
    if (c.trouble == Trouble::SpoolerGone) {
      received = spooler->readAll();
      spooler->close();
    }
    const std::optional<int> error =
        runErrorOf([&] { console.printText(OutputDevice::Printer, longItem); });
    printer.close();
    limit.reset();
    if (spooler) {
      received += spooler->readAll();
    } else {
      received = readFile(path);
    }

    EXPECT_EQ(error, c.expectedError);
    ASSERT_GE(received.size(), firstLineBytes);
    EXPECT_TRUE(received == wholeOutput.substr(0, received.size()))
        << "what arrived is not the start of the report";
    if (c.trouble == Trouble::FileSizeLimit) {
      EXPECT_EQ(received.size(), firstLineBytes + 100);
    }
    if (c.trouble == Trouble::SpoolerStuck) {
      EXPECT_GT(received.size(), firstLineBytes) << "the item should have failed part way";
      EXPECT_LT(received.size(), wholeOutput.size());
    }
  }
}

}  // namespace
}  // namespace quotaman
