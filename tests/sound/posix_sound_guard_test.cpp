// What the sound leaves to the run: the files a sound library told to
// write into a file must not reach, and the descriptors the run still
// needs. Checked on a scratch board directory and this process's own
// descriptors.
#include "sound/posix_sound_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/scratch_files.h"

namespace quotaman {
namespace {

using testing::TempDir;

// The cases pin the boundary: what is in use, what is still needed and soundDescriptors may
// together equal the limit, but not exceed it by one. With 30 in use under a limit of 20 nothing
// is left, so the answer must be no even though the difference is negative.
TEST(SoundGuard, TheSoundOpensOnlyWithDescriptorsToSpare) {
  struct Case {
    const char* name;
    long limit;
    long inUse;
    int stillNeeded;
    bool expected;
  };
  const Case cases[] = {
      {"the usual limit", 1024, 8, 4, true},
      {"a limit of 7, as under prlimit --nofile=7", 7, 5, 4, false},
      {"just enough for both", 8 + 4 + soundDescriptors, 8, 4, true},
      {"one short", 8 + 4 + soundDescriptors - 1, 8, 4, false},
      {"more in use than the limit (inherited)", 20, 30, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(leavesDescriptorsToSpare(c.limit, c.inUse, c.stillNeeded), c.expected);
  }
}

TEST(SoundGuard, CountsTheDescriptorsInUseBelowTheLimit) {
  // The test runner may hold descriptors of its own, so the counts are checked against this
  // baseline, not against fixed numbers.
  const long before = descriptorsInUse(1 << 20);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(descriptorsInUse(1 << 20), before + 2);
  // Only numbers below the limit count: a new descriptor takes the lowest
  // free one.
  const int high = fcntl(fds[0], F_DUPFD, 900);
  // F_DUPFD gives the lowest free number from 900 up. If the process's own limit is 900 or less
  // the call fails with -1, and the test stops here.
  ASSERT_GE(high, 900);
  EXPECT_EQ(descriptorsInUse(1 << 20), before + 3);
  // The copy at 900 or above falls outside this limit, which leaves the two pipe ends: before + 2,
  // where the wider count gives before + 3.
  EXPECT_EQ(descriptorsInUse(900), before + 2);
  close(high);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(descriptorsInUse(1 << 20), before);
}

TEST(SoundGuard, TheRunsOwnFilesAreNoPlaceForTheSound) {
  TempDir board;
  TempDir elsewhere;
  testing::writeFile(board.file("USERS"), std::string(400, 'x'));
  testing::writeFile(board.file("LPT1"), "report\r\n");
  testing::writeFile(board.file("other.raw"), "");
  testing::writeFile(elsewhere.file("callers.csv"), "old");
  ASSERT_EQ(symlink(elsewhere.file("callers.csv").c_str(), board.file("link-to-csv").c_str()), 0);
  // A relative target is resolved from the link's own directory, so this one reaches the board's
  // USERS.
  ASSERT_EQ(symlink("USERS", board.file("link-to-users").c_str()), 0);
  ASSERT_EQ(link(board.file("USERS").c_str(), board.file("hard-link").c_str()), 0);
  ASSERT_EQ(symlink("LPT1", board.file("link-to-lpt1").c_str()), 0);
  ASSERT_EQ(symlink("missing", board.file("dangling").c_str()), 0);
  struct stat users {};
  ASSERT_EQ(stat(board.file("USERS").c_str(), &users), 0);
  // USERS is recognised by device and inode, so a symbolic or hard link to it matches whatever its
  // name. Two of the report's files do not exist yet, so no inode can identify them.
  const RunFiles files{
      {[&](dev_t device, ino_t inode) { return device == users.st_dev && inode == users.st_ino; },
       board.path(), "LPT1"},
      0,
      {elsewhere.file("callers.csv"), elsewhere.file("news/BLT1"), board.file("report.json")}};

  // In the board's directory the names count in any letter case, even when no such file is there.
  // A report path whose directory is missing is expected to be false: opening it could not create
  // the file.
  struct Case {
    const char* name;
    std::string path;
    bool expected;
  };
  const Case cases[] = {
      {"USERS", board.file("USERS"), true},
      {"USERS by a link", board.file("link-to-users"), true},
      {"USERS by a hard link", board.file("hard-link"), true},
      {"users, not there, in the board's directory", board.file("users"), true},
      {"Users through a path with a dot", board.path() + "/./Users", true},
      {"LPT1", board.file("LPT1"), true},
      {"LPT1 by a link", board.file("link-to-lpt1"), true},
      {"lpt1, not there", board.file("lpt1"), true},
      {"a link to nowhere", board.file("dangling"), true},
      {"the controlling terminal", "/dev/tty", true},
      {"a file of the report", elsewhere.file("callers.csv"), true},
      {"a file of the report by a link", board.file("link-to-csv"), true},
      {"a file of the report, not there yet", board.file("report.json"), true},
      {"a file of the report through a path with a dot", board.path() + "/./report.json", true},
      {"a file of the report in a directory not there", elsewhere.file("news/BLT1"), false},
      {"another name beside a file of the report", elsewhere.file("callers.wav"), false},
      {"another file in the board", board.file("other.raw"), false},
      {"a new file in the board", board.file("speaker.wav"), false},
      {"USERS of another directory", elsewhere.file("USERS"), false},
      {"the null device", "/dev/null", false},
      {"no name", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isRunFile(c.path, files), c.expected);
  }
}

TEST(SoundGuard, AFileTheStandardStreamsAreIsTheRuns) {
  TempDir dir;
  const std::string log = dir.file("log.txt");
  testing::writeFile(log, "");
  // This copy is the only way back to the real standard error once dup2 has replaced it.
  const int saved = dup(STDERR_FILENO);
  const int fd = open(log.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  dup2(fd, STDERR_FILENO);
  close(fd);
  // The answer is kept and checked only after standard error is back, so a failed check cannot
  // leave the stream redirected. The empty RunFiles names nothing, so only the standard streams
  // can make this true.
  const bool isRuns = isRunFile(log, RunFiles{});
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_TRUE(isRuns) << "standard error's own file";
  // Same path and same file as before: only the descriptor has changed, so the answer must come
  // from the streams as they are at the call.
  EXPECT_FALSE(isRunFile(log, RunFiles{})) << "once standard error is elsewhere";
}

}  // namespace
}  // namespace quotaman
