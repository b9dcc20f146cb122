#include "printer/posix_lpt1_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
#include "records/posix_users_file.h"
#include "support/fake_devices.h"
#include "support/scratch_files.h"
#include "support/users_files.h"
#include "terminal/child_process.h"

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
    const char* detail;  // after the path and ": "
  };
  const Case cases[] = {
      {"a full device is out of paper",
       [](const TempDir& dir) {
         std::filesystem::create_symlink("/dev/full", dir.file("LPT1"));
         return dir.file("LPT1");
       },
       PrinterStatus::OutOfPaper, "No space left on device"},
      {"a directory cannot be written: I/O error",
       [](const TempDir& dir) {
         std::filesystem::create_directory(dir.file("LPT1"));
         return dir.file("LPT1");
       },
       PrinterStatus::IoError, "Is a directory"},
      {"a path that leads nowhere: I/O error",
       [](const TempDir& dir) { return dir.file("no-such-folder/LPT1"); }, PrinterStatus::IoError,
       "No such file or directory"},
      {"a named pipe that nobody reads is not ready: time-out",
       [](const TempDir& dir) {
         EXPECT_EQ(::mkfifo(dir.file("LPT1").c_str(), 0600), 0);
         return dir.file("LPT1");
       },
       PrinterStatus::TimeOut, "No such device or address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = c.makeLpt1(dir);
    Lpt1Printer printer(path, testTimeout);
    const PrinterResult result = printer.send(bytesOf("HEADER"));
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(result.bytesSent, 0u);
    EXPECT_EQ(result.detail, path + ": " + c.detail);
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

TEST(Lpt1Printer, ABusyPrinterHasTheScreenDrawnOnceBeforeTheWait) {
  TempDir dir;
  PipeReader spooler(dir.file("LPT1"));
  const std::size_t capacity = spooler.shrink();
  Lpt1Printer printer(dir.file("LPT1"), testTimeout);
  int beforeWaits = 0;
  printer.setBeforeWait([&] { ++beforeWaits; });
  EXPECT_EQ(printer.send(bytesOf(pattern(capacity / 2))).status, PrinterStatus::Ready);
  EXPECT_EQ(beforeWaits, 0) << "a printer with room takes the bytes at once";
  EXPECT_EQ(printer.send(bytesOf(pattern(capacity))).status, PrinterStatus::TimeOut);
  EXPECT_EQ(beforeWaits, 1) << "once before the first wait of a send, not at every poll";
}

// ---- Ctrl-Break during a wait --------------------------------------------------

// The reading end of a pipe stands for the terminal's input; a byte written
// into it is a key, or the note of a Ctrl-Break.
class BreakSource : private BreakWatch {
 public:
  BreakSource() { EXPECT_EQ(::pipe(fds_), 0); }
  ~BreakSource() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  BreakSource(const BreakSource&) = delete;
  BreakSource& operator=(const BreakSource&) = delete;

  BreakWatch& watch() { return *this; }
  void typeKey() { EXPECT_EQ(::write(fds_[1], "k", 1), 1); }
  void pressBreak() {
    pressed_ = true;
    EXPECT_EQ(::write(fds_[1], "b", 1), 1);
  }
  // Ctrl-Break noted without a byte to wake a wait: the watch must look
  // again by itself.
  void noteBreakQuietly() { pressed_ = true; }
  int looks() const { return looks_; }

 private:
  std::vector<int> breakWatchFds() const override { return {fds_[0]}; }
  // Takes nothing: a key stays readable.
  bool pollBreak() override {
    ++looks_;
    return pressed_.load();
  }

  int fds_[2] = {-1, -1};
  std::atomic<bool> pressed_{false};
  std::atomic<int> looks_{0};
};

TEST(Lpt1Printer, CtrlBreakEndsTheWaitForAStalledPrinterAtOnce) {
  struct Case {
    const char* name;
    std::function<void(BreakSource&)> during;  // on another thread, while the send waits
  };
  const Case cases[] = {
      {"Ctrl-Break wakes the wait", [](BreakSource& source) { source.pressBreak(); }},
      {"a key first, then Ctrl-Break noted without waking",
       [](BreakSource& source) {
         source.typeKey();
         std::this_thread::sleep_for(50ms);
         source.noteBreakQuietly();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PipeReader spooler(dir.file("LPT1"));  // opened, and never read
    const std::size_t capacity = spooler.shrink();
    Lpt1Printer printer(dir.file("LPT1"));  // the full 10 s grace
    BreakSource source;
    printer.watchBreak(source.watch());
    const auto start = std::chrono::steady_clock::now();
    std::thread presser([&] {
      std::this_thread::sleep_for(50ms);
      c.during(source);
    });
    const PrinterResult result = printer.send(bytesOf(pattern(3 * capacity)));
    const auto waited = std::chrono::steady_clock::now() - start;
    presser.join();
    EXPECT_EQ(result.status, PrinterStatus::Interrupted);
    EXPECT_EQ(result.bytesSent, spooler.readAll().size());
    EXPECT_LT(waited, 2s) << "the wait went on after Ctrl-Break";
  }
}

TEST(Lpt1Printer, AKeyDuringTheWaitIsNoBreakAndNoBusyLoop) {
  TempDir dir;
  PipeReader spooler(dir.file("LPT1"));
  const std::size_t capacity = spooler.shrink();
  constexpr auto timeout = 500ms;
  Lpt1Printer printer(dir.file("LPT1"), timeout);
  BreakSource source;
  printer.watchBreak(source.watch());
  source.typeKey();  // readable all through the wait, never a break
  const PrinterResult result = printer.send(bytesOf(pattern(3 * capacity)));
  EXPECT_EQ(result.status, PrinterStatus::TimeOut);
  // Looked at again every 100 ms or so once the key was seen, not spinning.
  EXPECT_GE(source.looks(), 2);
  EXPECT_LE(source.looks(), 12);
}

// ---- Where the report must never go ----------------------------------------------

TEST(Lpt1Printer, LPT1ThatIsTheBoardsUsersIsAPrinterThatCannotBeOpened) {
  struct Case {
    const char* name;
    std::vector<std::string> users;  // the case variants there, each with records
    std::function<void(const TempDir&)> makeLpt1;
    bool refused;
  };
  auto linkTo = [](const char* target) {
    return
        [target](const TempDir& dir) { std::filesystem::create_symlink(target, dir.file("LPT1")); };
  };
  const Case cases[] = {
      {"a link to USERS", {"USERS"}, linkTo("USERS"), true},
      {"a link to users, the only variant", {"users"}, linkTo("users"), true},
      {"a link by another case to the one USERS", {"users"}, linkTo("./users"), true},
      {"a hard link to USERS",
       {"USERS"},
       [](const TempDir& dir) {
         ASSERT_EQ(::link(dir.file("USERS").c_str(), dir.file("LPT1").c_str()), 0);
       },
       true},
      {"a link through the directory's full path",
       {"Users"},
       [](const TempDir& dir) {
         std::filesystem::create_symlink(dir.file("Users"), dir.file("LPT1"));
       },
       true},
      {"a link to a case variant that is not the one read",
       {"USERS", "users"},
       linkTo("users"),
       false},
      {"a plain LPT1", {"USERS"}, [](const TempDir&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& name : c.users) {
      testing::writeFile(dir.file(name), testing::recordText(UserFields{name, 10, 1, 1, 1}));
    }
    // The first named is the one the run reads: bytes and time stamp stay.
    const testing::UnchangedFileGuard guard(dir.file(c.users.front()));
    c.makeLpt1(dir);
    PosixUsersFile users(dir.path());
    Lpt1Printer printer(dir.file("LPT1"), testTimeout);
    printer.refuse({[&](dev_t device, ino_t inode) { return users.isUsersFile(device, inode); }});
    const PrinterResult result = printer.send(bytesOf("HEADER"));
    if (c.refused) {
      EXPECT_EQ(result.status, PrinterStatus::IoError);
      EXPECT_EQ(result.bytesSent, 0u);
      EXPECT_EQ(result.detail, dir.file("LPT1") + ": leads to the board's USERS file");
    } else {
      EXPECT_EQ(result.status, PrinterStatus::Ready);
      EXPECT_EQ(readFile(dir.file("LPT1")).substr(readFile(dir.file("LPT1")).size() - 6), "HEADER");
    }
  }
}

// A link LPT1 -> USERS where no such file is there yet: the open makes the
// file, which is then the USERS a run would read. It is refused and taken
// back, so that it cannot hide the board's "users" from the next run.
TEST(Lpt1Printer, AUsersMadeThroughALinkToNowhereIsRefusedAndTakenBack) {
  struct Case {
    const char* name;
    std::vector<std::string> users;
  };
  const Case cases[] = {
      {"no USERS at all", {}},
      {"the board's file is users", {"users"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& name : c.users) {
      testing::writeFile(dir.file(name), testing::recordText(UserFields{name, 10, 1, 1, 1}));
    }
    std::filesystem::create_symlink("USERS", dir.file("LPT1"));
    PosixUsersFile users(dir.path());
    Lpt1Printer printer(dir.file("LPT1"), testTimeout);
    printer.refuse({[&](dev_t device, ino_t inode) { return users.isUsersFile(device, inode); }});
    EXPECT_EQ(printer.send(bytesOf("HEADER")).status, PrinterStatus::IoError);
    EXPECT_FALSE(testing::fileExists(dir.file("USERS"))) << "the file made through the link stays";
  }

  // A link to a file not there yet that is no USERS is still made, as ever.
  TempDir dir;
  std::filesystem::create_symlink("spool.txt", dir.file("LPT1"));
  PosixUsersFile users(dir.path());
  Lpt1Printer printer(dir.file("LPT1"), testTimeout);
  printer.refuse({[&](dev_t device, ino_t inode) { return users.isUsersFile(device, inode); }});
  EXPECT_EQ(printer.send(bytesOf("HEADER")).status, PrinterStatus::Ready);
  printer.close();
  EXPECT_EQ(readFile(dir.file("spool.txt")), "HEADER");
}

TEST(Lpt1Printer, LPT1ThatIsTheScreensTerminalIsRefusedAnotherTerminalIsAPrinter) {
  int screenMaster = -1;
  int screenSlave = -1;
  int serialMaster = -1;
  int serialSlave = -1;
  ASSERT_EQ(::openpty(&screenMaster, &screenSlave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::openpty(&serialMaster, &serialSlave, nullptr, nullptr, nullptr), 0);
  const std::string screenPath = ::ttyname(screenSlave);
  const std::string serialPath = ::ttyname(serialSlave);
  EXPECT_TRUE(isSameTerminal(screenSlave, screenSlave));
  EXPECT_FALSE(isSameTerminal(screenSlave, serialSlave));
  {
    Lpt1Printer printer(screenPath, testTimeout);
    printer.refuse({{}, screenSlave});
    const PrinterResult result = printer.send(bytesOf("HEADER"));
    EXPECT_EQ(result.status, PrinterStatus::IoError);
    EXPECT_EQ(result.detail, screenPath + ": leads to the terminal the screen is drawn on");
  }
  {
    Lpt1Printer printer(serialPath, testTimeout);
    printer.refuse({{}, screenSlave});
    EXPECT_EQ(printer.send(bytesOf("HEADER")).status, PrinterStatus::Ready);
    printer.close();
    char got[16] = {};
    EXPECT_GT(::read(serialMaster, got, sizeof got), 0);
    EXPECT_EQ(std::string(got).substr(0, 6), "HEADER");
  }
  for (int fd : {screenMaster, screenSlave, serialMaster, serialSlave}) {
    ::close(fd);
  }
}

// A plain-text run draws no screen on a terminal, but may still read its
// keys from one or write standard error to one: a report printed there
// would put callers' names, escapes and all, onto that terminal.
TEST(Lpt1Printer, LPT1ThatIsATerminalTheProgramReadsOrWritesIsRefused) {
  int keysMaster = -1;
  int keysSlave = -1;
  int serialMaster = -1;
  int serialSlave = -1;
  ASSERT_EQ(::openpty(&keysMaster, &keysSlave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::openpty(&serialMaster, &serialSlave, nullptr, nullptr, nullptr), 0);
  const std::string keysPath = ::ttyname(keysSlave);
  const std::string serialPath = ::ttyname(serialSlave);
  const int notATerminal = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(notATerminal, 0);
  struct Case {
    const char* name;
    std::string lpt1;
    std::vector<int> runTerminalFds;
    bool refused;
  };
  const Case cases[] = {
      {"the keys' terminal", keysPath, {keysSlave, notATerminal}, true},
      {"standard error's terminal, keys from a file", keysPath, {notATerminal, keysSlave}, true},
      {"a terminal line of its own", serialPath, {keysSlave, notATerminal}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lpt1Printer printer(c.lpt1, testTimeout);
    printer.refuse({.runTerminalFds = c.runTerminalFds});
    const PrinterResult result = printer.send(bytesOf("HEADER"));
    if (c.refused) {
      EXPECT_EQ(result.status, PrinterStatus::IoError);
      EXPECT_EQ(result.bytesSent, 0u);
      EXPECT_EQ(result.detail, c.lpt1 + ": leads to a terminal the program reads or writes");
    } else {
      EXPECT_EQ(result.status, PrinterStatus::Ready);
    }
  }
  char got[16] = {};
  EXPECT_EQ(::read(serialMaster, got, 6), 6) << "the printer on its own line got the header";
  EXPECT_EQ(std::string(got), "HEADER");
  ::fcntl(keysMaster, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(::read(keysMaster, got, sizeof got), -1) << "nothing reached the keys' terminal";
  for (int fd : {keysMaster, keysSlave, serialMaster, serialSlave, notATerminal}) {
    ::close(fd);
  }
}

// The controlling terminal, whether any descriptor has it open or not, as
// /dev/tty or by its own name, is refused; another terminal is a printer.
TEST(Lpt1Printer, LPT1ThatIsTheControllingTerminalIsRefused) {
  int master = -1;
  int slave = -1;
  int serialMaster = -1;
  int serialSlave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::openpty(&serialMaster, &serialSlave, nullptr, nullptr, nullptr), 0);
  const std::string path = ::ttyname(slave);
  const std::string serialPath = ::ttyname(serialSlave);
  // Exit status: 0 when every look went as expected, else the number of
  // the one that did not.
  testing::ChildProcess child([&] {
    // A session of its own, whose controlling terminal is the first
    // terminal it opens; then no descriptor is left open on it.
    if (::setsid() < 0) return 90;
    const int tty = ::open(path.c_str(), O_RDWR);
    if (tty < 0 || ::tcgetsid(tty) != ::getpid()) return 91;
    ::close(tty);
    struct Look {
      std::string lpt1;
      bool refuseControllingTerminal;
      const char* detail;  // none: a printer
    };
    const Look looks[] = {
        {"/dev/tty", true, ": leads to the program's controlling terminal"},
        {path, true, ": leads to the program's controlling terminal"},
        {path, false, nullptr},
        {serialPath, true, nullptr},
    };
    int number = 1;
    for (const Look& look : looks) {
      Lpt1Printer printer(look.lpt1, testTimeout);
      printer.refuse({.controllingTerminal = look.refuseControllingTerminal});
      const PrinterResult result = printer.send(bytesOf("HEADER"));
      const bool asExpected = look.detail != nullptr ? result.status == PrinterStatus::IoError &&
                                                           result.detail == look.lpt1 + look.detail
                                                     : result.status == PrinterStatus::Ready;
      if (!asExpected) return number;
      ++number;
    }
    return 0;
  });
  const auto status = child.wait();
  ASSERT_TRUE(status.has_value()) << "the child hung";
  EXPECT_EQ(testing::describeWaitStatus(*status), "exit 0");
  for (int fd : {master, slave, serialMaster, serialSlave}) {
    ::close(fd);
  }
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
  const std::size_t firstLineBytes = reference.printed().size();
  reference.console.printText(OutputDevice::Printer, longItem);
  const std::string wholeOutput = reference.printed();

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
    console.flushPrinter();  // as before anything the screen shows
    std::string received;
    if (c.trouble == Trouble::SpoolerGone) {
      received = spooler->readAll();
      spooler->close();
    }
    const std::optional<int> error = runErrorOf([&] {
      console.printText(OutputDevice::Printer, longItem);
      console.flushPrinter();
    });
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
