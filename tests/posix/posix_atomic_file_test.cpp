// A file written whole or not at all: the target a name leads to, and the
// old file kept, with nothing beside it, when the bytes cannot all be made.
#include "posix/posix_atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace quotaman::testing {
namespace {

// Checks how a path is turned into a FileTarget and how that target is then replaced. fileTargetOf
// fills the target and returns nothing on success, or returns the text of a refusal. replaceFile
// takes the filled target and a producer that hands its pieces to a sink, and returns 0 or an
// errno value. The tests work on real files in a scratch directory, so the directory's listing
// afterwards counts as a result too.
TEST(PosixAtomicFile, TheTargetOfAName) {
  TempDir dir;
  writeFile(dir.file("there"), "old");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  // The link's text is relative to the directory that holds the link, and symlink does not need
  // its target, so sub/far can be written afterwards.
  ASSERT_EQ(::symlink("sub/far", dir.file("link").c_str()), 0);
  writeFile(dir.file("sub/far"), "far");
  struct Case {
    const char* name;
    std::string path;
    std::string directory;
    std::string file;
    bool existing;
  };
  const std::vector<Case> cases = {
      {"a name alone is in the current directory", "NEWS", ".", "NEWS", false},
      {"a file at the root", "/NEWS", "/", "NEWS", false},
      {"a file not there yet", dir.file("new"), dir.path(), "new", false},
      {"a file there", dir.file("there"), dir.path(), "there", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileTarget target;
    ASSERT_EQ(fileTargetOf(c.path, target), std::nullopt);
    EXPECT_EQ(target.path, c.path);
    EXPECT_EQ(target.directory, c.directory);
    EXPECT_EQ(target.name, c.file);
    EXPECT_EQ(target.existing.has_value(), c.existing);
  }
  // A link leads to its file, by the path without links.
  FileTarget target;
  ASSERT_EQ(fileTargetOf(dir.file("link"), target), std::nullopt);
  std::vector<char> real(PATH_MAX + 1);
  // The scratch directory's own path may pass through a link, so the expected directory is
  // resolved too before the two are compared.
  ASSERT_NE(::realpath(dir.file("sub").c_str(), real.data()), nullptr);
  EXPECT_EQ(target.directory, std::string(real.data()));
  EXPECT_EQ(target.name, "far");
  ASSERT_TRUE(target.existing.has_value());
  // Three bytes are the content "far"; the link itself would report 7, the length of "sub/far".
  EXPECT_EQ(target.existing->st_size, 3);
}

TEST(PosixAtomicFile, WhatCannotBeReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("gone", dir.file("dangling").c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string why;  // the start of the refusal
  };
  const std::vector<Case> cases = {
      {"no name", "", "is no file name"},
      {"a directory", dir.path(), "is a directory"},
      {"a directory by its dot", dir.file("."), "is a directory"},
      {"a pipe", dir.file("pipe"), "is not a regular file"},
      {"a device", "/dev/null", "is not a regular file"},
      {"a link to nowhere", dir.file("dangling"), "is a link to nowhere: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileTarget target;
    const std::optional<std::string> why = fileTargetOf(c.path, target);
    ASSERT_TRUE(why.has_value());
    // Only the start is compared, because the refusal of a dangling link goes on after its colon.
    EXPECT_EQ(why->substr(0, c.why.size()), c.why);
  }
}

TEST(PosixAtomicFile, BytesThatCannotAllBeMadeLeaveTheOldFile) {
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed" : "named");
    TempDir dir;
    writeFile(dir.file("BLT1"), "the old bulletin");
    FileTarget target;
    ASSERT_EQ(fileTargetOf(dir.file("BLT1"), target), std::nullopt);
    // Two pieces taken, then the third cannot be made, as a full disk says.
    const FilePieces failing = [](const std::function<bool(std::string_view)>& sink) {
      if (!sink("one ") || !sink("two ")) {
        return false;
      }
      // The producer's false says only that it failed; the reason travels in errno, which
      // replaceFile must still return after its own clean-up.
      errno = ENOSPC;
      return false;
    };
    EXPECT_EQ(replaceFile(target, failing, temporary), ENOSPC);
    EXPECT_EQ(readFile(dir.file("BLT1")), "the old bulletin");
    // A temporary file left behind would show up here as a second name.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"BLT1"});

    // Every piece taken: the file is the pieces in order.
    const FilePieces whole = [](const std::function<bool(std::string_view)>& sink) {
      return sink("one ") && sink("two ") && sink("three");
    };
    EXPECT_EQ(replaceFile(target, whole, temporary), 0);
    EXPECT_EQ(readFile(dir.file("BLT1")), "one two three");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"BLT1"});
  }
}

TEST(PosixAtomicFile, ANewFileGetsTheUsualRights) {
  // umask can be read only by setting it. With 037 the usual 0666 loses group write and all rights
  // of others, which gives 0640.
  const mode_t mask = ::umask(037);
  EXPECT_EQ(newFileMode(), 0640U);
  EXPECT_EQ(::umask(mask), 037U) << "the umask is put back";
}

}  // namespace
}  // namespace quotaman::testing
