#include "records/posix_users_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "records/users_file.h"
#include "support/fake_devices.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::recordText;
using testing::runErrorOf;
using testing::TempDir;
using testing::UnchangedFileGuard;
using testing::writeFile;

// The real file behind the component the scan reads it through.
struct BoardFile {
  explicit BoardFile(std::string directory) : port(std::move(directory)) {}
  PosixUsersFile port;
  // Built on port, so port must stay declared first: members are constructed in order of
  // declaration and destroyed in reverse, which keeps port alive for as long as file uses it.
  UsersFile file{port};
};

// Runs `body` in a child process and returns what it returned as the exit
// code. Used where the test must give up rights or handles the test program
// itself needs to keep.
int inChildProcess(const std::function<int()>& body) {
  const pid_t child = ::fork();
  // The child leaves through _exit, so it neither runs the test program's exit handlers nor
  // flushes output buffers copied from the parent. An exit status keeps only the low eight bits,
  // so body must return a value from 0 to 255.
  if (child == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal has no exit code. The -1 lies outside 0 to 255, so it can match no
  // result a body returned.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit codes of the child bodies below besides an error number.
constexpr int childOpened = 200;
// Both codes fit into an exit status and differ from the 67 and 75 the child tests expect, so
// neither a successful open nor a failed setup can pass for the error under test.
constexpr int childSetupFailed = 201;

// An exception cannot cross from the child to its parent, so the outcome of the open is folded
// into one integer: childOpened on success, otherwise the number of the RunError.
int openAsChildResult(const std::string& directory) {
  try {
    BoardFile board(directory);
    UsersFile& file = board.file;
    file.open();
    return childOpened;
  } catch (const RunError& error) {
    return error.number();
  }
}

// Used only when the tests run as root. The fixtures then belong to root, and this id gets just
// the rights their modes grant to others.
constexpr uid_t nobodyId = 65534;

// Builds whole records of 400 bytes, numbered from 1, and then a tail. The tail is 0x5A rather
// than zero so that it can be told from zero filling; records(2, 150) gives 950 bytes.
std::string records(int count, int extraBytes = 0) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    bytes += recordText(UserFields{"CALLER " + std::to_string(i), 10, i, i, 2 * i});
  }
  return bytes + std::string(static_cast<std::size_t>(extraBytes), '\x5A');
}

// Reading record 1 of a new file must report the end and leave the size at 0, both when the open
// creates the file and when a later open finds it empty.
TEST(PosixUsersFile, MissingFileIsCreatedEmptyAndStaysEmpty) {
  TempDir dir;
  // The umask belongs to the whole process and decides the mode of a new file, so it is fixed for
  // the mode check and put back after the loop.
  const mode_t previousMask = ::umask(022);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::optional<UnchangedFileGuard> unchanged;  // the second run finds the file made by the first
    if (run == 2) {
      // Built only now because the first run has no file to guard until its open has made one.
      unchanged.emplace(dir.file("USERS"));
    }
    BoardFile board(dir.path());
    UsersFile& file = board.file;
    file.open();
    file.read(1);
    EXPECT_TRUE(file.atEnd());
    file.close();
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("USERS").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "0666 less the umask 022";
  }
  ::umask(previousMask);
}

// Only a full 400 bytes counts as a record. With two records and 150 extra bytes, read(3) delivers
// the 150 bytes followed by 250 zeros and still reports the end.
TEST(PosixUsersFile, ReadsWholeRecordsAndZeroFillsTheRest) {
  struct Case {
    const char* name;
    int wholeRecords;
    int extraBytes;
  };
  // 399 bytes is the longest file without a whole record; one more byte would make record 1
  // readable.
  const std::vector<Case> cases = {
      {"empty file", 0, 0},
      {"exactly two records", 2, 0},
      {"two records and 150 bytes", 2, 150},
      {"a file shorter than one record", 0, 399},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string contents = records(c.wholeRecords, c.extraBytes);
    writeFile(dir.file("USERS"), contents);
    UnchangedFileGuard guard(dir.file("USERS"));
    BoardFile board(dir.path());
    UsersFile& file = board.file;
    file.open();
    // Backwards first: every read positions itself.
    for (int n = c.wholeRecords; n >= 1; --n) {
      // Record numbers start at 1, so record n begins at byte (n - 1) * 400 and record 2 at byte
      // 400.
      file.read(n);
      EXPECT_FALSE(file.atEnd()) << "record " << n;
      const auto& bytes = file.record().bytes();
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                contents.substr(static_cast<std::size_t>(n - 1) * 400, 400));
    }
    file.read(c.wholeRecords + 1);
    EXPECT_TRUE(file.atEnd());
    // When there is no tail this offset equals the length of contents, which substr accepts and
    // answers with an empty string, so 400 zeros are expected.
    std::string expected = contents.substr(static_cast<std::size_t>(c.wholeRecords) * 400);
    expected.resize(400, '\0');
    // In the two-record cases the buffer held record 1 just before this read, so the comparison
    // also shows that nothing of an earlier record is left behind.
    const auto& bytes = file.record().bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    // Far past the end: no error, nothing there.
    file.read(5000);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(std::string(file.record().bytes().begin(), file.record().bytes().end()),
              std::string(400, '\0'));
    file.close();
  }
}

// An exact USERS is preferred; failing that, the first case variant in byte order that is a usable
// file. Capitals sort before small letters, so of users, uSERS and Users the choice falls on
// Users.
TEST(PosixUsersFile, NameIsMatchedWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // each holds one record named after the file
    std::string expectedName;
    std::vector<std::string> directories = {};
    std::vector<std::string> danglingLinks = {};
  };
  const std::vector<Case> cases = {
      {"lower case", {"users"}, "users"},
      {"mixed case", {"Users"}, "Users"},
      {"exact name wins", {"users", "USERS"}, "USERS"},
      {"several variants: the first in byte order", {"users", "uSERS", "Users"}, "Users"},
      {"a directory does not hide a file that comes later in byte order",
       {"users"},
       "users",
       {"USERs", "Users"}},
      {"a link to nowhere does not hide a file", {"users"}, "users", {}, {"USERs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::unique_ptr<UnchangedFileGuard>> guards;
    for (const std::string& name : c.files) {
      // The file name is stored inside the record too, so the data read back tells which file was
      // opened, independently of openedPath.
      writeFile(dir.file(name), recordText(UserFields{name, 10, 1, 1, 1}));
      guards.push_back(std::make_unique<UnchangedFileGuard>(dir.file(name)));
    }
    for (const std::string& name : c.directories) {
      ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
    }
    for (const std::string& name : c.danglingLinks) {
      // The link resolves within the scratch directory, where nothing called missing exists, so
      // its name is listed but cannot be opened as a file.
      ASSERT_EQ(::symlink("missing", dir.file(name).c_str()), 0);
    }
    BoardFile board(dir.path());
    UsersFile& file = board.file;
    file.open();
    EXPECT_EQ(board.port.openedPath(), dir.file(c.expectedName));
    file.read(1);
    ASSERT_FALSE(file.atEnd());
    // The stored name is padded to the width of its field, so only its beginning is compared.
    EXPECT_EQ(file.record().userName().substr(0, c.expectedName.size()), c.expectedName);
    file.close();
    if (c.expectedName != "USERS") {
      EXPECT_FALSE(fileExists(dir.file("USERS"))) << "no second file may be created";
    }
  }
}

// A board directory with write and search rights but no read rights
// cannot be listed (for anyone but root: the failure is the fake lister's
// here). The common case variants are opened by name; a board that holds
// none of them is an error ending, never an empty USERS made beside a file
// the lookup could not see.
DirectoryListing unlistable(const std::string&) {
  return DirectoryListing{{}, EACCES};
}
DirectoryListing failsHalfWay(const std::string&) {
  // The list already names uSeRs when the error strikes. The cases below expect it not to be
  // opened all the same: a partial list may lack a variant that should have been preferred.
  return DirectoryListing{{".", "uSeRs"}, EIO};
}

// Without a usable list the lookup can only try fixed spellings. USERS, Users and users are found
// that way, uSeRs is not, and then the errno of the listing decides the error: EACCES gives 75 and
// EIO gives 57.
TEST(PosixUsersFile, ADirectoryThatCannotBeListedIsAskedByName) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string expectedName;  // empty: the open fails
    // These defaults belong together: a row that names another lister and expects a failure must
    // give its own number and text. The last row leaves them alone because its open succeeds and
    // they are not looked at.
    DirectoryLister lister = unlistable;
    int expectedError = 75;
    std::string expectedWhy = "USERS: cannot list the directory: Permission denied";
  };
  const std::vector<Case> cases = {
      {"USERS itself needs no list", {"USERS", "users"}, "USERS"},
      {"lower case", {"users"}, "users"},
      {"capitalised", {"Users"}, "Users"},
      {"both: the first in byte order", {"users", "Users"}, "Users"},
      {"a variant no name reaches", {"uSeRs"}, ""},
      {"nothing at all", {}, ""},
      {"a listing that fails half-way",
       {"uSeRs"},
       "",
       failsHalfWay,
       57,
       "USERS: cannot list the directory: Input/output error"},
      {"a listing that fails half-way, users there", {"uSeRs", "users"}, "users", failsHalfWay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::unique_ptr<UnchangedFileGuard>> guards;
    for (const std::string& name : c.files) {
      writeFile(dir.file(name), recordText(UserFields{name, 10, 1, 1, 1}));
      guards.push_back(std::make_unique<UnchangedFileGuard>(dir.file(name)));
    }
    // BoardFile offers no way to pass a lister, so the pair is put together by hand, again with
    // the port before the file that uses it.
    PosixUsersFile port(dir.path(), c.lister);
    UsersFile file{port};
    if (c.expectedName.empty()) {
      // The exception is caught here instead of through runErrorOf because the message has to be
      // checked along with the number.
      try {
        file.open();
        ADD_FAILURE() << "opened " << port.openedPath();
      } catch (const RunError& error) {
        EXPECT_EQ(error.number(), c.expectedError);
        EXPECT_EQ(std::string(error.what()), c.expectedWhy);
      }
      EXPECT_FALSE(file.isOpen());
      EXPECT_FALSE(fileExists(dir.file("USERS"))) << "no USERS beside a file not seen";
      continue;
    }
    file.open();
    EXPECT_EQ(port.openedPath(), dir.file(c.expectedName));
    file.read(1);
    ASSERT_FALSE(file.atEnd());
    EXPECT_EQ(file.record().userName().substr(0, c.expectedName.size()), c.expectedName);
    file.close();
    // The printer's check finds the same file.
    struct stat info {};
    ASSERT_EQ(::stat(dir.file(c.expectedName).c_str(), &info), 0);
    // This temporary port has never been opened, so its answer has to come from the lookup by name
    // and not from an open handle.
    EXPECT_TRUE(PosixUsersFile(dir.path(), c.lister).isUsersFile(info.st_dev, info.st_ino));
    if (c.expectedName != "USERS") {
      EXPECT_FALSE(fileExists(dir.file("USERS"))) << "no second file may be created";
    }
  }
}

// The printer asks whether a file is the board's USERS: the open one, or
// the one an open would find, under any name that leads to it.
TEST(PosixUsersFile, TellsWhetherAFileIsTheBoardsUsers) {
  // Device and inode together identify a file whatever name leads to it. The check is an EXPECT
  // because the fatal ASSERT macros cannot be used in a function that returns a value.
  auto identity = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return std::pair{info.st_dev, info.st_ino};
  };
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string asked;  // the file whose identity is asked about
    bool open;          // asked with USERS open
    bool expected;
  };
  const std::vector<Case> cases = {
      {"USERS itself, not yet opened", {"USERS"}, "USERS", false, true},
      {"a hard link to USERS", {"USERS"}, "link", false, true},
      {"the case variant an open would choose", {"users", "Users"}, "Users", false, true},
      {"a case variant that is not chosen", {"users", "Users"}, "users", false, false},
      {"a case variant beside USERS", {"USERS", "users"}, "users", false, false},
      {"another file", {"USERS", "LPT1"}, "LPT1", false, false},
      {"the open file after its name was taken away", {"USERS"}, "link", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& name : c.files) {
      writeFile(dir.file(name), recordText(UserFields{name, 10, 1, 1, 1}));
    }
    // The link shares the inode of the case's first file. It has to be made before the unlink
    // below, since it is then the only name left by which stat can reach that inode.
    ASSERT_EQ(::link(dir.file(c.files.front()).c_str(), dir.file("link").c_str()), 0);
    PosixUsersFile users(dir.path());
    if (c.open) {
      users.open();
      // With the name gone a lookup finds no USERS here, so a true answer can come only from the
      // file held open.
      ASSERT_EQ(::unlink(dir.file("USERS").c_str()), 0);
    }
    const auto [device, inode] = identity(dir.file(c.asked));
    EXPECT_EQ(users.isUsersFile(device, inode), c.expected);
  }
  // With no USERS to compare against, the answer must be a plain false and not an exception.
  TempDir empty;
  writeFile(empty.file("LPT1"), "");
  const auto [device, inode] = identity(empty.file("LPT1"));
  EXPECT_FALSE(PosixUsersFile(empty.path()).isUsersFile(device, inode)) << "no USERS at all";
}

// The cases fall into two groups. A directory or a link loop in place of the file gives 51, while
// a path that leads nowhere gives 76, in line with the errno table tested further down.
TEST(PosixUsersFile, OpenFailuresCarryTheirErrorNumbers) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> prepare;  // returns the directory to open in
    int expected;
  };
  const std::vector<Case> cases = {
      {"USERS is a directory",
       [](const TempDir& dir) {
         ::mkdir(dir.file("USERS").c_str(), 0755);
         return dir.path();
       },
       51},
      {"users (a case variant) is a directory",
       [](const TempDir& dir) {
         ::mkdir(dir.file("users").c_str(), 0755);
         return dir.path();
       },
       51},
      {"USERS is a link to itself",
       [](const TempDir& dir) {
         EXPECT_EQ(::symlink("USERS", dir.file("USERS").c_str()), 0);
         return dir.path();
       },
       51},
      {"the directory does not exist", [](const TempDir& dir) { return dir.file("gone"); }, 76},
      {"the directory is a file",
       [](const TempDir& dir) {
         writeFile(dir.file("plain"), "x");
         return dir.file("plain");
       },
       76},
      {"USERS is a link to nowhere",
       [](const TempDir& dir) {
         // An open that may create would make the target of a dangling link if the target's
         // directory existed. Here that directory is absent as well, so the open has to fail.
         EXPECT_EQ(::symlink("missing/USERS", dir.file("USERS").c_str()), 0);
         return dir.path();
       },
       76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string directory = c.prepare(dir);
    BoardFile board(directory);
    UsersFile& file = board.file;
    EXPECT_EQ(runErrorOf([&] { file.open(); }), c.expected);
    EXPECT_FALSE(file.isOpen());
  }
}

// The first case has a file everyone may read, so its failure shows that the open asks for write
// access as well.
TEST(PosixUsersFile, NoRightToOpenOrCreateIs75) {
  struct Case {
    const char* name;
    bool withFile;
    mode_t fileMode;
    mode_t directoryMode;
  };
  const std::vector<Case> cases = {
      {"read-only USERS full of records", true, 0444, 0755},
      {"missing USERS in a directory without write rights", false, 0, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.withFile) {
      writeFile(dir.file("USERS"), records(3));
      ASSERT_EQ(::chmod(dir.file("USERS").c_str(), c.fileMode), 0);
    }
    // Both modes keep the search right, so the refusal comes from the missing write right on the
    // file or the directory and not from failing to reach it.
    ASSERT_EQ(::chmod(dir.path().c_str(), c.directoryMode), 0);
    std::optional<UnchangedFileGuard> guard;
    if (c.withFile) {
      guard.emplace(dir.file("USERS"));
    }
    if (::geteuid() != 0) {
      BoardFile board(dir.path());
      UsersFile& file = board.file;
      EXPECT_EQ(runErrorOf([&] { file.open(); }), 75);
    } else {
      // Root may write anything; give the rights up in a child process, as
      // the sysop's own account would open the file.
      const int result = inChildProcess([&] {
        // The group must go first: once setuid has given up root, the process may no longer change
        // its group.
        if (::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0) {
          return childSetupFailed;
        }
        return openAsChildResult(dir.path());
      });
      EXPECT_EQ(result, 75);
    }
    EXPECT_EQ(fileExists(dir.file("USERS")), c.withFile);
  }
}

// Read-only access: a file no one may write is read, whatever the rights
// of its directory, and a missing one is the error of a missing file, with
// nothing created and the directory told as missing its USERS beforehand.
TEST(PosixUsersFile, ReadOnlyAccessReadsAReadOnlyFileAndCreatesNothing) {
  constexpr int missingFile = 76;
  struct Case {
    const char* name;
    const char* fileName;  // nullptr: no file
    bool dangling;         // the file is a link that leads nowhere
    mode_t directoryMode;
    int expected;  // the number of records read, or the error number
  };
  const std::vector<Case> cases = {
      {"read-only USERS", "USERS", false, 0755, 3},
      {"read-only USERS in a read-only directory", "USERS", false, 0555, 3},
      {"a read-only case variant", "users", false, 0555, 3},
      {"no USERS", nullptr, false, 0755, missingFile},
      {"no USERS in a read-only directory", nullptr, false, 0555, missingFile},
      {"USERS is a link to nowhere", "USERS", true, 0755, missingFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::optional<UnchangedFileGuard> guard;
    if (c.fileName != nullptr && c.dangling) {
      ASSERT_EQ(::symlink("nowhere/USERS", dir.file(c.fileName).c_str()), 0);
    } else if (c.fileName != nullptr) {
      writeFile(dir.file(c.fileName), records(3));
      ASSERT_EQ(::chmod(dir.file(c.fileName).c_str(), 0444), 0);
      guard.emplace(dir.file(c.fileName));
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), c.directoryMode), 0);
    const bool missing = c.expected == missingFile;
    EXPECT_EQ(PosixUsersFile(dir.path(), listDirectory, UsersAccess::ReadOnly).isMissing(),
              missing);
    // As the board's own unprivileged user, for whom the rights hold.
    const int result = inChildProcess([&] {
      if (::geteuid() == 0 && (::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)) {
        return childSetupFailed;
      }
      try {
        PosixUsersFile port(dir.path(), listDirectory, UsersAccess::ReadOnly);
        UsersFile file(port);
        file.open();
        int count = 0;
        for (file.read(1); !file.atEnd(); file.read(count + 1)) {
          ++count;
        }
        file.close();
        return count;
      } catch (const RunError& error) {
        return error.number();
      }
    });
    EXPECT_EQ(result, c.expected);
    ::chmod(dir.path().c_str(), 0755);
    if (c.fileName == nullptr) {
      EXPECT_FALSE(fileExists(dir.file("USERS"))) << "nothing is created";
    }
  }
  // Read and write, as the board's tools open it, the same directory gets
  // a new empty USERS, and is no longer missing one.
  TempDir dir;
  PosixUsersFile readWrite(dir.path());
  EXPECT_TRUE(readWrite.isMissing());
  readWrite.open();
  EXPECT_TRUE(fileExists(dir.file("USERS")));
  EXPECT_FALSE(readWrite.isMissing());
}

TEST(PosixUsersFile, NoFreeFileHandleIs67) {
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "USERS present" : "USERS missing");
    TempDir dir;
    if (withFile) {
      writeFile(dir.file("USERS"), records(1));
    }
    // With a handle limit of 0 every open fails for want of a handle.
    const int result = inChildProcess([&] {
      // The undefined-behaviour checks of a sanitizer build look at an
      // object's type through a pipe the first time they meet it; with no
      // handle left that would fail, so they meet RunError and the file's
      // classes beforehand.
      try {
        throw RunError(ErrorNumber::Overflow);
      } catch (const RunError& warmUp) {
        (void)warmUp.number();
      }
      {
        BoardFile warmUp(dir.path());
        (void)warmUp.port.isOpen();
        (void)warmUp.file.isOpen();
      }
      const rlimit none{0, 0};
      if (::setrlimit(RLIMIT_NOFILE, &none) != 0) {
        return childSetupFailed;
      }
      return openAsChildResult(dir.path());
    });
    EXPECT_EQ(result, 67);
    EXPECT_EQ(fileExists(dir.file("USERS")), withFile);
  }
}

// Tests the mapping by itself, which covers failures that are hard to provoke on a test machine,
// such as a read-only file system or a missing medium. Several unrelated values share 51.
TEST(PosixUsersFile, ErrnoValuesAreSortedIntoErrorNumbers) {
  struct Case {
    const char* name;
    int errnoValue;
    int expected;
  };
  const std::vector<Case> cases = {
      {"EACCES", EACCES, 75}, {"EPERM", EPERM, 75},         {"EMFILE", EMFILE, 67},
      {"ENFILE", ENFILE, 67}, {"ENOENT", ENOENT, 76},       {"ENOTDIR", ENOTDIR, 76},
      {"EROFS", EROFS, 70},   {"ENOMEDIUM", ENOMEDIUM, 71}, {"EMEDIUMTYPE", EMEDIUMTYPE, 72},
      {"EIO", EIO, 57},       {"ENXIO", ENXIO, 57},         {"ENODEV", ENODEV, 57},
      {"EISDIR", EISDIR, 51}, {"ELOOP", ELOOP, 51},         {"ETXTBSY", ETXTBSY, 51},
      {"EBADF", EBADF, 51},   {"ENOSPC", ENOSPC, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(usersFileErrorNumber(c.errnoValue)), c.expected);
  }
}

TEST(PosixUsersFile, CloseIsQuietTheSecondTimeAndReadAfterItFails) {
  TempDir dir;
  writeFile(dir.file("USERS"), records(2));
  UnchangedFileGuard guard(dir.file("USERS"));
  BoardFile board(dir.path());
  UsersFile& file = board.file;
  file.open();
  EXPECT_TRUE(file.isOpen());
  file.close();
  EXPECT_FALSE(file.isOpen());
  // An empty result from runErrorOf means that no RunError was thrown.
  EXPECT_EQ(runErrorOf([&] { file.close(); }), std::nullopt);
  // The handle is gone: the system refuses the read, which is error 51.
  EXPECT_EQ(runErrorOf([&] { file.read(1); }), 51);
  // The refused read must also leave the file at its end, so that a loop watching atEnd does not
  // go on with a record that was never read.
  EXPECT_TRUE(file.atEnd());
}

}  // namespace
}  // namespace quotaman
