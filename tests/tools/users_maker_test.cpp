/*
 * Checks the caller list and the USERS bytes against each other in both directions. Lists are
 * parsed, built into records and read back through UserRecord, and callers are written as a list
 * and parsed again. Other tests look at the filler between the fields, at the line numbers of
 * refused lists and at the repeatability of random boards. The tests share no state; each builds
 * its own callers.
 */
#include "users_maker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "records/user_record.h"

namespace quotaman::mkusers {
namespace {

// Sends a list through parseCallers and makeUsersFile, then decodes each record with UserRecord.
// The list also holds comments, a blank line, a carriage return before one newline and a last line
// without a newline, none of which may add or lose a caller.
TEST(UsersMakerTest, CallersComeBackThroughUserRecord) {
  const std::vector<Caller> callers = parseCallers(
      "# a comment, then a blank line\n"
      "\n"
      "ZED QUIMBLY | 20 | 4 | 1 | 0\n"
      "  \\sPADDED\\s  |0|65535|-1|32768\n"
      "BOX \\xC9\\xCD\\xBB \\| BAR \\\\ |255|-32768|32767|4660\r\n"
      "   # an indented comment\n"
      "TWENTY-FIVE BYTES EXACTLY|  10 | 7 | 0 | 12");
  struct Expected {
    std::string name;  // all 25 stored bytes
    int level, timesOn, uploads, downloads;
  };
  // Names come back padded with spaces to 25 bytes. Counts come back as signed 16-bit numbers:
  // 65535 is stored as FF FF and reads as -1, and 32768 reads as -32768. 4660 is hex 1234, so two
  // swapped bytes would read as 13330 and be noticed.
  const std::vector<Expected> expected = {
      {"ZED QUIMBLY              ", 20, 4, 1, 0},
      {" PADDED                  ", 0, -1, -1, -32768},
      {std::string("BOX \xC9\xCD\xBB | BAR \\") + std::string(10, ' '), 255, -32768, 32767, 4660},
      {"TWENTY-FIVE BYTES EXACTLY", 10, 7, 0, 12},
  };
  // Fatal, because the loop below indexes the file by the size of the expected list.
  ASSERT_EQ(callers.size(), expected.size());
  const std::string file = makeUsersFile(callers);
  ASSERT_EQ(file.size(), expected.size() * userRecordLength);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("caller " + std::to_string(i + 1));
    UserRecord::Bytes bytes;
    // Record i starts at i times the record length; the file has no header or separators.
    std::copy_n(file.begin() + static_cast<long>(i * userRecordLength), userRecordLength,
                bytes.begin());
    const UserRecord record(bytes);
    EXPECT_EQ(record.userName(), expected[i].name);
    EXPECT_EQ(record.securityLevel(), expected[i].level);
    EXPECT_EQ(record.timesOn(), expected[i].timesOn);
    EXPECT_EQ(record.uploads(), expected[i].uploads);
    EXPECT_EQ(record.downloads(), expected[i].downloads);
  }
}

TEST(UsersMakerTest, EveryByteOutsideTheFieldsIsNonZeroJunk) {
  // The three callers are identical, so a difference between their records can come only from the
  // record number.
  const std::vector<Caller> callers(3, Caller{"SAME", 10, 0, 0, 0});
  const std::string file = makeUsersFile(callers);
  int fieldBytes = 0;
  for (std::size_t offset = 0; offset < userRecordLength; ++offset) {
    if (isFieldByte(offset)) {
      ++fieldBytes;
      continue;
    }
    SCOPED_TRACE("offset " + std::to_string(offset));
    std::set<char> values;
    for (std::size_t record = 0; record < callers.size(); ++record) {
      const char byte = file[record * userRecordLength + offset];
      EXPECT_NE(byte, '\0');
      // Records are numbered from 1 in makeUsersFile, while this loop counts from 0.
      EXPECT_EQ(static_cast<std::uint8_t>(byte), junkByte(record + 1, offset));
      values.insert(byte);
    }
    // Rarely two of three hash bytes agree; all three never should.
    EXPECT_GE(values.size(), 2u) << "the junk must differ from record to record";
  }
  // Name, level, times on, uploads and downloads, 32 bytes in all. A wrong offset or an overlap in
  // isFieldByte would change this sum.
  EXPECT_EQ(fieldBytes, 25 + 1 + 2 + 2 + 2);
  // The junk of neighbouring bytes differs, so a field read one byte off
  // cannot read as the true value by chance in every record.
  int sameAsNext = 0;
  for (std::size_t offset = 0; offset + 1 < userRecordLength; ++offset) {
    sameAsNext += junkByte(1, offset) == junkByte(1, offset + 1);
  }
  EXPECT_LT(sameAsNext, 10);
}

// Each text must make parseCallers throw a DescriptionError with the right line number and a
// telling part of the message.
TEST(UsersMakerTest, BadLinesAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* name;
    std::string text;
    int lineNumber;
    std::string messagePart;
  };
  const std::vector<Case> cases = {
      {"four fields", "# ok\nA | 1 | 2 | 3\n", 2, "found 4"},
      {"six fields", "A | 1 | 2 | 3 | 4 | 5\n", 1, "found 6"},
      {"level not a number", "A | ten | 2 | 3 | 4\n", 1, "level is not a whole number"},
      {"level 256", "A | 256 | 2 | 3 | 4\n", 1, "level 256 is outside 0..255"},
      {"level -1", "A | -1 | 2 | 3 | 4\n", 1, "outside 0..255"},
      {"uploads 65536", "A | 1 | 2 | 65536 | 4\n", 1, "uploads 65536 is outside"},
      {"downloads -32769", "A | 1 | 2 | 3 | -32769\n", 1, "downloads -32769 is outside"},
      {"times on huge", "A | 1 | 99999999999 | 3 | 4\n", 1, "times on 99999999999 is outside"},
      {"a fraction", "A | 1 | 2 | 3.5 | 4\n", 1, "uploads is not a whole number"},
      {"empty number", "A | 1 | | 3 | 4\n", 1, "times on is not a whole number"},
      {"name of 26 bytes", "ABCDEFGHIJKLMNOPQRSTUVWXYZ | 1 | 2 | 3 | 4\n", 1, "26 bytes"},
      {"escapes count once",
       "\n\n\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9"
       "\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9\\xC9"
       "\\xC9 | 1 | 2 | 3 | 4\n",
       3, "26 bytes"},
      {"unknown escape", "A\\q | 1 | 2 | 3 | 4\n", 1, "unknown escape"},
      {"short hex escape", "A\\x4 | 1 | 2 | 3 | 4\n", 1, "unknown escape"},
      {"lone backslash", "A\\ | 1 | 2 | 3 | 4\n", 1, "lone backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseCallers(c.text);
      // Reached only when the bad text was accepted. It is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const DescriptionError& error) {
      EXPECT_EQ(error.lineNumber(), c.lineNumber);
      EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
    }
  }
}

// Equal seeds must give equal boards and these two different seeds different ones. The seeds are
// fixed, so the outcome does not vary from run to run.
TEST(UsersMakerTest, RandomBoardsFollowTheirSeedAndReadBack) {
  const std::vector<Caller> first = randomCallers(500, 7);
  EXPECT_EQ(first, randomCallers(500, 7));
  EXPECT_NE(first, randomCallers(500, 8));
  // The list form reads back as the same callers, and so as the same file.
  EXPECT_EQ(parseCallers(describeCallers(first)), first);
  int withoutUploads = 0;
  for (const Caller& c : first) {
    // The parser refuses names over this length, so a longer invented name would break the round
    // trip above.
    EXPECT_LE(c.userName.size(), userNameLength);
    withoutUploads += c.uploads == 0;
  }
  EXPECT_GT(withoutUploads, 0) << "a board needs callers without uploads";
}

// Each name would be changed or lost if written plainly: outer spaces would be trimmed, a leading
// # would turn the line into a comment, and a bar would split the field. The empty name needs no
// escape, as its line still has its four bars.
TEST(UsersMakerTest, ListFormEscapesWhatWouldNotReadBack) {
  const std::vector<Caller> callers = {
      {" LEADING AND TRAILING ", 1, 2, 3, 4},
      {"#HASH FIRST", 1, 2, 3, 4},
      {"BAR | AND \\ \t\xFF", 1, 2, 3, 4},
      {"", 1, 2, 3, 4},
  };
  EXPECT_EQ(parseCallers(describeCallers(callers)), callers);
}

}  // namespace
}  // namespace quotaman::mkusers
