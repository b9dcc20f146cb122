// The board's file read a block at a time: every record the scan is handed
// must be the record as one read of it alone would give it then, whatever
// the file does between the reads, and a disk that fails must fail at the
// record it fails in.
#include "records/users_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/run_error.h"
#include "records/posix_users_file.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::recordText;
using testing::runErrorOf;

// USERS in memory, read in blocks as the disk's file is: the stretch asked
// for, cut where the file ends. Records from failFrom on cannot be read,
// whether alone or in a block that reaches them.
class BlockBoard : public UsersFilePort {
 public:
  std::string bytes;
  long failFrom = 0;
  int calls = 0;
  std::vector<long> firstRecords;  // of every call, in order
  std::function<void()> onRead;

  void open() override {}
  void close() override {}
  bool readsBlocks() const override { return true; }
  std::span<std::uint8_t> blockBuffer() override { return block; }
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(64 * userRecordLength);
  std::size_t read(long recordNumber, RecordBuffer buffer) override {
    return readRecords(recordNumber, buffer);
  }
  std::size_t readRecords(long first, std::span<std::uint8_t> buffer) override {
    ++calls;
    firstRecords.push_back(first);
    if (onRead) {
      onRead();
    }
    const long records = static_cast<long>(buffer.size() / userRecordLength);
    if (failFrom > 0 && first + records - 1 >= failFrom) {
      throw RunError(ErrorNumber::DiskMediaFault, "read USERS (test)");
    }
    const auto start = static_cast<std::size_t>(first - 1) * userRecordLength;
    if (start >= bytes.size()) {
      return 0;
    }
    const std::size_t got = std::min(buffer.size(), bytes.size() - start);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), got, buffer.begin());
    return got;
  }
};

std::string board(int records) {
  std::string bytes;
  for (int i = 1; i <= records; ++i) {
    bytes += recordText({"CALLER " + std::to_string(i), 10, i, 1, i % 7});
  }
  return bytes;
}

std::string recordOf(const UsersFile& file) {
  const auto& bytes = file.record().bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The record `number` as the file holds it now, zero bytes past its end.
std::string expectedRecord(const std::string& bytes, long number) {
  const auto start = static_cast<std::size_t>(number - 1) * userRecordLength;
  std::string record = start < bytes.size() ? bytes.substr(start, userRecordLength) : "";
  record.resize(userRecordLength, '\0');
  return record;
}

TEST(UsersFileBlocks, EveryRecordIsTheFilesAsItStandsWhenItIsRead) {
  struct Case {
    const char* name;
    int records;
    int partialBytes;  // of one more record at the end
    // Between the reads: after reading record `at`, the file changes.
    long at = 0;
    std::function<void(std::string&)> change = {};
    bool forget = false;  // the program waited before the next read
    int expectedWhole;
    int maxCalls;
  };
  const Case cases[] = {
      {"an empty file", 0, 0, 0, {}, false, 0, 1},
      {"one partial record", 0, 150, 0, {}, false, 0, 1},
      {"a block and a bit", 70, 0, 0, {}, false, 70, 3},
      {"whole blocks and a partial record", 128, 399, 0, {}, false, 128, 3},
      {"a full board", 9999, 0, 0, {}, false, 9999, 157},
      {"grows after the end of a short block", 10, 0, 10,
       [](std::string& b) {
         b += recordText({"LATE CALLER", 10, 1, 1, 1});
       },
       false, 11, 3},
      {"grows inside a partial record", 10, 100, 10,
       [](std::string& b) { b += std::string(300, 'x'); }, false, 11, 3},
      {"shrinks, then a wait", 100, 0, 20, [](std::string& b) { b.resize(30 * userRecordLength); },
       true, 30, 3},
      {"changes, then a wait", 100, 0, 5,
       [](std::string& b) { b.replace(6 * userRecordLength, 5, "NEWER"); }, true, 100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockBoard port;
    port.bytes = board(c.records) + std::string(static_cast<std::size_t>(c.partialBytes), 'p');
    UsersFile file(port);
    file.open();
    int whole = 0;
    for (long n = 1; n <= 9999; ++n) {
      file.read(n);
      ASSERT_EQ(recordOf(file), expectedRecord(port.bytes, n)) << "record " << n;
      const bool isWhole = port.bytes.size() >= static_cast<std::size_t>(n) * userRecordLength;
      ASSERT_EQ(file.atEnd(), !isWhole) << "record " << n;
      if (file.atEnd()) {
        break;
      }
      ++whole;
      if (n == c.at && c.change) {
        c.change(port.bytes);
        if (c.forget) {
          file.forgetBlock();
        }
      }
    }
    EXPECT_EQ(whole, c.expectedWhole);
    EXPECT_LE(port.calls, c.maxCalls);
  }
}

// A disk that fails inside a block: the records before the failing one are
// handed over as ever, the failure comes with the record it lies in, and
// the reads after it go on as before.
TEST(UsersFileBlocks, AFailureIsMetAtTheRecordItLiesIn) {
  for (const long failFrom : {1L, 2L, 40L, 64L, 65L, 130L}) {
    SCOPED_TRACE("failing from record " + std::to_string(failFrom));
    BlockBoard port;
    port.bytes = board(200);
    port.failFrom = failFrom;
    UsersFile file(port);
    file.open();
    for (long n = 1; n < failFrom; ++n) {
      file.read(n);
      ASSERT_FALSE(file.atEnd()) << n;
      ASSERT_EQ(recordOf(file), expectedRecord(port.bytes, n)) << n;
    }
    EXPECT_EQ(runErrorOf([&] { file.read(failFrom); }), 72);
  }
}

// A port that reads one record a call is read as it always was: one call
// per record, in order, nothing read ahead.
TEST(UsersFileBlocks, APortOfSingleRecordsIsReadRecordByRecord) {
  testing::FakeUsersFile fake(board(5));
  UsersFile file(fake);
  file.open();
  for (long n = 1; n <= 6; ++n) {
    file.read(n);
  }
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(fake.reads(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
}

// The disk's file: a whole board in a few reads of many records, each
// record as read alone.
TEST(UsersFileBlocks, TheDisksFileIsReadInBlocks) {
  testing::TempDir dir;
  const std::string bytes = board(1000) + "partial";
  testing::writeFile(dir.path() + "/USERS", bytes);
  struct CountedFile : PosixUsersFile {
    using PosixUsersFile::PosixUsersFile;
    std::size_t readRecords(long first, std::span<std::uint8_t> buffer) override {
      ++calls;
      return PosixUsersFile::readRecords(first, buffer);
    }
    int calls = 0;
  } port(dir.path());
  UsersFile file(port);
  file.open();
  long n = 1;
  for (;; ++n) {
    file.read(n);
    if (file.atEnd()) {
      break;
    }
    ASSERT_EQ(recordOf(file), expectedRecord(bytes, n)) << n;
  }
  EXPECT_EQ(n, 1001);
  EXPECT_EQ(recordOf(file), expectedRecord(bytes, 1001));
  EXPECT_EQ(port.calls, 17) << "1000 records in blocks of 64, and the partial one afresh";
  file.close();
}

}  // namespace
}  // namespace quotaman
