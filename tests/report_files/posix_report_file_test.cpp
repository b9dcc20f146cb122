// The report's files on disk: written whole through a temporary name and
// renamed into place, the old file kept when anything fails, and never the
// board's USERS, the printer's LPT1 or anything but a regular file.
#include "report_files/posix_report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/posix_users_file.h"
#include "support/scratch_files.h"

namespace quotaman::testing {
namespace {

// A board's directory as the tests need it: a USERS file and a printer file with known contents,
// and the `BoardFiles` that the checks consult. The fill is recognisable, so a test that reads
// either file back sees at once whether a write got through to it.
struct Board {
  // The order of the members matters: `users` and `files` are both initialised from `dir.path()`,
  // so `dir` has to be declared first.
  TempDir dir;
  PosixUsersFile users{dir.path()};
  // The callback captures `this`, so a copied Board would go on asking the `users` of the one it
  // was copied from. The tests build each Board in place.
  BoardFiles files{[this](dev_t device, ino_t inode) { return users.isUsersFile(device, inode); },
                   dir.path(), "LPT1"};
  Board() {
    writeFile(dir.file("USERS"), std::string(400, 'U'));
    writeFile(dir.file("LPT1"), "printed");
  }
  std::vector<std::string> names() const { return dir.names(); }
};

// Follows links, since it uses stat, and masks away the file type so that just the permission,
// set-id and sticky bits are compared.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PosixReportFile, WritesANewFileWithTheUsualRights) {
  Board board;
  // The mask belongs to the whole process, so it is fixed for this one call and put back straight
  // after. The usual rights 0666 less 027 give the 0640 expected below.
  const mode_t mask = ::umask(027);
  EXPECT_EQ(writeReportFile(board.dir.file("BLT1"), "the bulletin", board.files), std::nullopt);
  ::umask(mask);
  EXPECT_EQ(readFile(board.dir.file("BLT1")), "the bulletin");
  EXPECT_EQ(modeOf(board.dir.file("BLT1")), 0640U);
  // The full list of names also shows that no temporary file was left beside the bulletin.
  EXPECT_EQ(board.names(), (std::vector<std::string>{"BLT1", "LPT1", "USERS"}));
}

TEST(PosixReportFile, ReplacesTheOldFileKeepingItsRights) {
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed" : "named");
    Board board;
    // The old text is longer than the new, so bytes left over from writing in place without
    // truncating would show in the comparison.
    writeFile(board.dir.file("BLT1"), "the old bulletin, longer than the new one");
    ::chmod(board.dir.file("BLT1").c_str(), 0604);
    EXPECT_EQ(writeReportFile(board.dir.file("BLT1"), "new", board.files, temporary), std::nullopt);
    EXPECT_EQ(readFile(board.dir.file("BLT1")), "new");
    // A new file under an ordinary mask would not come out as 0604, so finding it here means that
    // the rights were taken from the old file.
    EXPECT_EQ(modeOf(board.dir.file("BLT1")), 0604U);
    EXPECT_EQ(board.names(), (std::vector<std::string>{"BLT1", "LPT1", "USERS"}));
  }
}

TEST(PosixReportFile, ALinkIsFollowedAndStays) {
  Board board;
  ::mkdir(board.dir.file("gen").c_str(), 0755);
  writeFile(board.dir.file("gen/BLT1"), "old");
  // The link's target is relative and is resolved from the directory that holds the link, not from
  // the working directory of the test.
  ASSERT_EQ(::symlink("gen/BLT1", board.dir.file("BLT1").c_str()), 0);
  EXPECT_EQ(writeReportFile(board.dir.file("BLT1"), "new", board.files), std::nullopt);
  // lstat looks at the link itself. With stat the check would see the target, and a link replaced
  // by a regular file would go unnoticed.
  struct stat link {};
  ASSERT_EQ(::lstat(board.dir.file("BLT1").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(readFile(board.dir.file("gen/BLT1")), "new");
}

TEST(PosixReportFile, Refusals) {
  struct Case {
    const char* name;
    // Runs on a fresh Board before the check, so what one case creates or removes cannot affect
    // the next.
    std::function<void(Board&)> setUp;
    std::string path;  // in the board's directory
    std::string why;   // the start of the refusal
  };
  const std::vector<Case> cases = {
      {"no such directory", [](Board&) {}, "news/BLT1", "the directory '"},
      {"directory is a file", [](Board& b) { writeFile(b.dir.file("news"), ""); }, "news/BLT1",
       "the directory '"},
      {"a directory", [](Board& b) { EXPECT_EQ(::mkdir(b.dir.file("BLT1").c_str(), 0755), 0); },
       "BLT1", "is a directory"},
      {"a pipe", [](Board& b) { EXPECT_EQ(::mkfifo(b.dir.file("BLT1").c_str(), 0644), 0); }, "BLT1",
       "is not a regular file"},
      {"a device",
       [](Board& b) { EXPECT_EQ(::symlink("/dev/null", b.dir.file("BLT1").c_str()), 0); }, "BLT1",
       "is not a regular file"},
      {"a link to nowhere",
       [](Board& b) { EXPECT_EQ(::symlink("gone", b.dir.file("BLT1").c_str()), 0); }, "BLT1",
       "is a link to nowhere"},
      {"USERS itself", [](Board&) {}, "USERS", "is the board's USERS file"},
      {"USERS in another case, not there", [](Board&) {}, "users", "is the board's USERS file"},
      {"a link to USERS",
       [](Board& b) { EXPECT_EQ(::symlink("USERS", b.dir.file("BLT1").c_str()), 0); }, "BLT1",
       "is the board's USERS file"},
      {"a hard link of USERS",
       [](Board& b) {
         // A hard link shares the device and inode of USERS but has an innocent name and no link
         // to follow, so only the file's identity can give it away.
         EXPECT_EQ(::link(b.dir.file("USERS").c_str(), b.dir.file("BLT1").c_str()), 0);
       },
       "BLT1", "is the board's USERS file"},
      {"USERS by way of another directory",
       [](Board& b) { EXPECT_EQ(::symlink(".", b.dir.file("here").c_str()), 0); }, "here/USERS",
       "is the board's USERS file"},
      {"LPT1", [](Board&) {}, "LPT1", "is the printer's file LPT1"},
      {"lpt1 not there", [](Board& b) { ::unlink(b.dir.file("LPT1").c_str()); }, "lpt1",
       "is the printer's file LPT1"},
      {"a link to LPT1",
       [](Board& b) { EXPECT_EQ(::symlink("LPT1", b.dir.file("BLT1").c_str()), 0); }, "BLT1",
       "is the printer's file LPT1"},
      {"another board's USERS",
       [](Board& b) {
         ::mkdir(b.dir.file("node2").c_str(), 0755);
         // This file has an inode of its own and is not the USERS of the board under test. It is
         // refused for its name alone, hence "is named as" instead of "is the".
         writeFile(b.dir.file("node2/USERS"), "");
       },
       "node2/USERS", "is named as a board's USERS file"},
      {"another board's users, not there yet",
       [](Board& b) { ::mkdir(b.dir.file("node2").c_str(), 0755); }, "node2/users",
       "is named as a board's USERS file"},
      {"another board's LPT1 in another case",
       [](Board& b) { ::mkdir(b.dir.file("node2").c_str(), 0755); }, "node2/Lpt1",
       "is named as a board's printer file LPT1"},
      {"a link named USERS to a file elsewhere",
       [](Board& b) {
         ::mkdir(b.dir.file("node2").c_str(), 0755);
         writeFile(b.dir.file("list.csv"), "");
         // The name asked for counts even when it leads to an ordinary file, here list.csv. The
         // next case is the reverse: a plain name whose target is called USERS.
         EXPECT_EQ(::symlink("../list.csv", b.dir.file("node2/USERS").c_str()), 0);
       },
       "node2/USERS", "is named as a board's USERS file"},
      {"a link to a file named USERS elsewhere",
       [](Board& b) {
         ::mkdir(b.dir.file("node2").c_str(), 0755);
         writeFile(b.dir.file("node2/USERS"), "");
         EXPECT_EQ(::symlink("node2/USERS", b.dir.file("BLT1").c_str()), 0);
       },
       "BLT1", "is named as a board's USERS file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.setUp(board);
    const std::string path = board.dir.file(c.path);
    const std::optional<std::string> refused = reportFileRefusal(path, board.files);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->starts_with(c.why)) << *refused;
    // The write makes the same check itself and must give the same words, because the file at that
    // path can change between the check before the run and the write.
    EXPECT_EQ(writeReportFile(path, "bulletin", board.files), refused) << "checked again";
    EXPECT_EQ(readFile(board.dir.file("USERS")), std::string(400, 'U'));
    // One case removes LPT1 in its set-up, so its contents can be compared only where it still
    // exists.
    if (fileExists(board.dir.file("LPT1"))) {
      EXPECT_EQ(readFile(board.dir.file("LPT1")), "printed");
    }
  }
}

// A file the run's standard input is open on, by any of its names, is
// never replaced: a new file renamed over it would take the stream's file
// away (standard output and error, the same check, are the end-to-end
// tests').
TEST(PosixReportFile, RefusesAFileOfTheRunsStreams) {
  Board board;
  writeFile(board.dir.file("keys.txt"), "N\n\n");
  // Keeps the real standard input on another descriptor, so that it can be put back before the
  // last check.
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  const int keys = ::open(board.dir.file("keys.txt").c_str(), O_RDONLY);
  ASSERT_GE(keys, 0);
  // Descriptor 0 now refers to keys.txt. The extra descriptor is closed next, which leaves
  // standard input as the one thing holding the file open.
  ASSERT_EQ(::dup2(keys, STDIN_FILENO), STDIN_FILENO);
  ::close(keys);
  for (const std::string& path : {board.dir.file("keys.txt"), std::string("/dev/stdin"),
                                  std::string("/dev/fd/0"), std::string("/proc/self/fd/0")}) {
    SCOPED_TRACE(path);
    const std::optional<std::string> refused = reportFileRefusal(path, board.files);
    EXPECT_EQ(refused,
              "is the run's standard input, which it would replace; give - for standard output");
    EXPECT_EQ(writeReportFile(path, "csv", board.files), refused) << "checked again";
  }
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_EQ(readFile(board.dir.file("keys.txt")), "N\n\n");
  // The same path is accepted now that descriptor 0 is restored, so the refusal hangs on the open
  // stream and not on the name.
  EXPECT_EQ(reportFileRefusal(board.dir.file("keys.txt"), board.files), std::nullopt)
      << "an ordinary file once no stream is open on it";
}

// A name as long as the directory takes: its temporary name is cut to fit,
// so the file is written; a name longer than that is refused at the check
// before the run, as the system refuses it.
TEST(PosixReportFile, NamesAsLongAsTheDirectoryTakes) {
  Board board;
  const long longest = ::pathconf(board.dir.path().c_str(), _PC_NAME_MAX);
  // pathconf gives -1 when there is no limit or it fails. Stopping here keeps that from becoming a
  // huge length in the cast below.
  ASSERT_GT(longest, 8);
  const std::string longName(static_cast<std::size_t>(longest), 'B');
  EXPECT_EQ(reportFileRefusal(board.dir.file(longName), board.files), std::nullopt);
  // The first round creates the file and the second replaces it, so the longest name is tried both
  // ways.
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed" : "named");
    EXPECT_EQ(writeReportFile(board.dir.file(longName), "long", board.files, temporary),
              std::nullopt);
    EXPECT_EQ(readFile(board.dir.file(longName)), "long");
    EXPECT_EQ(board.names(), (std::vector<std::string>{longName, "LPT1", "USERS"}));
  }
  // One byte over the limit: where the directory takes 255 bytes, a name of 255 passes above and
  // one of 256 is refused here.
  EXPECT_EQ(reportFileRefusal(board.dir.file(longName + "B"), board.files),
            std::string(std::strerror(ENAMETOOLONG)));
}

// A signal that ends the program in the middle of the write (here the
// SIGXFSZ of a file size limit, at the very write, in a child) leaves the
// old file and nothing beside it, by either kind of temporary file.
TEST(PosixReportFile, ASignalDuringTheWriteLeavesNoTemporaryFile) {
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed" : "named");
    Board board;
    writeFile(board.dir.file("BLT1"), "the old bulletin");
    const std::vector<std::string> before = board.names();
    // The limit and the signal's action are changed in the child alone, so the test process keeps
    // its own and can look at the directory afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // An ignored signal stays ignored across fork. The default action has to be set for the
      // signal to end the child.
      std::signal(SIGXFSZ, SIG_DFL);
      struct rlimit small {};
      ::getrlimit(RLIMIT_FSIZE, &small);
      small.rlim_cur = 100;
      ::setrlimit(RLIMIT_FSIZE, &small);
      // If the write returns, the child exits with 0 and the parent's check for a signal fails.
      // `_exit` runs no destructors, so the child does not remove the directory the parent still
      // needs.
      static_cast<void>(
          writeReportFile(board.dir.file("BLT1"), std::string(1000, 'x'), board.files, temporary));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(readFile(board.dir.file("BLT1")), "the old bulletin");
    EXPECT_EQ(board.names(), before);
  }
}

// A write that fails half way (here a file size limit, EFBIG; a full disk
// is the same path) leaves the old file byte for byte and no temporary.
TEST(PosixReportFile, AFailedWriteLeavesTheOldFile) {
  Board board;
  writeFile(board.dir.file("BLT1"), "the old bulletin");
  const std::vector<std::string> before = board.names();

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, so the saved value can be set
  // again without special rights.
  struct rlimit small = saved;
  small.rlim_cur = 100;
  // With the signal ignored, a write past the limit fails with EFBIG instead of ending the
  // process. It must be ignored before the limit drops, and it is restored only after the limit is
  // raised.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed" : "named");
    const std::optional<std::string> failure =
        writeReportFile(board.dir.file("BLT1"), std::string(1000, 'x'), board.files, temporary);
    EXPECT_EQ(failure, std::string(std::strerror(EFBIG)));
    EXPECT_EQ(readFile(board.dir.file("BLT1")), "the old bulletin");
    EXPECT_EQ(board.names(), before);
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
}

TEST(PosixReportFile, TheRunsWriterPutsStandardOutputsFileOnStandardOutput) {
  // A reader that went away is met as EPIPE, not as the signal.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    const char* output;  // "pipe", "gone" (the reader went away), "full" (/dev/full)
    // Decides how a vanished reader is reported: when true, `write` gives no failure and
    // `readerGone()` turns true; when false, the EPIPE text comes back as an ordinary failure and
    // `readerGone()` stays false.
    bool readerGoneEnds;
    std::optional<std::string> failure;
    bool readerGone;
  };
  const Case cases[] = {
      {"a reader takes it all", "pipe", true, std::nullopt, false},
      {"the reader went away: no failure, the program ends by the signal", "gone", true,
       std::nullopt, true},
      {"the reader went away where the signal was ignored at the start: a failure", "gone", false,
       std::string(std::strerror(EPIPE)), false},
      {"a standard output that is full", "full", true, std::string(std::strerror(ENOSPC)), false},
  };
  const ReportFileRequest toOutput{.kind = ReportFileKind::Csv, .path = "-"};
  // Two pieces joined by `&&`, so the second is not offered once the sink has refused the first.
  const FileBytes bytes = [](const ByteSink& sink) { return sink("Name,") && sink("Ratio\n"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    int fds[2] = {-1, -1};
    int outputFd = -1;
    if (std::string_view(c.output) == "full") {
      // On this device each write fails with ENOSPC, which gives the full-disk error without
      // filling a disk.
      outputFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
      ASSERT_EQ(::pipe(fds), 0);
      outputFd = fds[1];
      if (std::string_view(c.output) == "gone") {
        ::close(fds[0]);
        // Marks the reading end as closed already, so the code after the write neither reads from
        // it nor closes it again.
        fds[0] = -1;
      }
    }
    ASSERT_GE(outputFd, 0);
    // The descriptor is handed in, so the test's own standard output is left alone.
    ReportFileWriter writer(board.files, c.readerGoneEnds, outputFd);
    EXPECT_EQ(writer.write(toOutput, bytes), c.failure);
    EXPECT_EQ(writer.readerGone(), c.readerGone);
    ::close(outputFd);
    // Only the "pipe" case still has a reading end. Its 11 bytes fit easily in the pipe, so the
    // writer could finish before anyone read.
    if (fds[0] >= 0) {
      char taken[64] = {};
      EXPECT_EQ(std::string(taken, static_cast<std::size_t>(::read(fds[0], taken, sizeof taken))),
                "Name,Ratio\n");
      ::close(fds[0]);
    }
    // No file called "-" and no temporary file appeared in the board's directory.
    EXPECT_EQ(board.names(), (std::vector<std::string>{"LPT1", "USERS"}));
  }
  std::signal(SIGPIPE, previous);
}

TEST(PosixReportFile, TheRunsWriterPutsAnyOtherFileBesideItsName) {
  Board board;
  // There is no valid output descriptor here, so bytes sent to standard output by mistake would
  // fail instead of passing unseen.
  ReportFileWriter writer(board.files, true, -1);
  const FileBytes bytes = [](const ByteSink& sink) { return sink("Name,") && sink("Ratio\n"); };
  EXPECT_EQ(writer.write({.kind = ReportFileKind::Csv, .path = board.dir.file("ratio.csv")}, bytes),
            std::nullopt);
  EXPECT_EQ(readFile(board.dir.file("ratio.csv")), "Name,Ratio\n");
  // The board's own file, checked again when it is written.
  EXPECT_NE(writer.write({.kind = ReportFileKind::Csv, .path = board.dir.file("users")}, bytes),
            std::nullopt);
  EXPECT_EQ(readFile(board.dir.file("USERS")), std::string(400, 'U'));
  // A refused file is not a reader that went away, so the flag stays false after the failure
  // above.
  EXPECT_FALSE(writer.readerGone());
}

}  // namespace
}  // namespace quotaman::testing
