/*
 * Pins down where each field lies in a 400-byte USERS record by filling raw byte arrays and
 * reading them back through UserRecord. Most tests put known bytes at a field's place over a
 * uniform background, so an accessor that looks elsewhere gives itself away. The last one goes the
 * other way and disturbs the bytes outside the fields one at a time, expecting no accessor to
 * notice.
 */
#include "records/user_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quotaman {
namespace {

// One field read from two stored bytes, every other byte of the record set
// to 0xEE so that a neighbouring byte leaking into the value shows.
struct Signed16Case {
  const char* name;
  std::uint8_t low;
  std::uint8_t high;
  int expected;
};

// The value is low + 256 * high, less 65536 from 32768 upwards: the bytes 0xF9 0xFF make 65529,
// which reads as -7.
TEST(UserRecordTest, SixteenBitFieldsAreSignedLowByteFirst) {
  const std::vector<Signed16Case> cases = {
      {"0x34 0x12", 0x34, 0x12, 4660},
      {"all bits set", 0xFF, 0xFF, -1},
      {"only the sign bit", 0x00, 0x80, -32768},
      {"largest positive", 0xFF, 0x7F, 32767},
      {"zero", 0x00, 0x00, 0},
      {"high byte alone", 0x00, 0x01, 256},
      {"0xFFF9", 0xF9, 0xFF, -7},
  };
  struct Field {
    const char* name;
    std::size_t offset;
    // A pointer to the accessor lets the same byte pairs run over all three fields.
    int (UserRecord::*get)() const;
  };
  const std::vector<Field> fields = {{"timesOn", timesOnOffset, &UserRecord::timesOn},
                                     {"uploads", uploadsOffset, &UserRecord::uploads},
                                     {"downloads", downloadsOffset, &UserRecord::downloads}};
  for (const Field& field : fields) {
    for (const Signed16Case& c : cases) {
      SCOPED_TRACE(std::string(field.name) + ": " + c.name);
      UserRecord::Bytes bytes;
      bytes.fill(0xEE);
      bytes[field.offset] = c.low;
      bytes[field.offset + 1] = c.high;
      EXPECT_EQ((UserRecord(bytes).*field.get)(), c.expected);
    }
  }
}

TEST(UserRecordTest, SecurityLevelIsTheUnsignedByteAtOffset107) {
  // Only the low byte is used here. 0xC8 must read as 200; a signed byte would make it -56.
  const std::vector<Signed16Case> cases = {
      {"0xC8", 0xC8, 0, 200}, {"0xFF", 0xFF, 0, 255}, {"0x00", 0x00, 0, 0}, {"0x0A", 0x0A, 0, 10}};
  for (const Signed16Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserRecord::Bytes bytes;
    bytes.fill(0x80);
    bytes[107] = c.low;
    EXPECT_EQ(UserRecord(bytes).securityLevel(), c.expected);
  }
}

TEST(UserRecordTest, NameIsTheFirst25BytesUnchanged) {
  UserRecord::Bytes bytes;
  bytes.fill(0x41);
  // Every kind of byte: a NUL, control codes, CP437 box characters, blanks.
  constexpr char name[] = "\0\x01\x1B\xC9\xCD\xBB Zed  \xFF\x7F tail      ";
  static_assert(sizeof name - 1 == userNameLength);
  // The length is given because the first byte is a NUL, where construction from a plain character
  // pointer would stop.
  const std::string stored(name, userNameLength);
  std::copy(stored.begin(), stored.end(), bytes.begin());
  bytes[25] = 'X';  // the first byte after the name is not part of it
  const UserRecord record(bytes);
  EXPECT_EQ(record.userName(), stored);
  EXPECT_EQ(record.userName().size(), 25u);
}

TEST(UserRecordTest, BytesOutsideTheFieldsChangeNoField) {
  UserRecord::Bytes base;
  base.fill(0);
  base[0] = 'A';
  base[107] = 20;
  base[108] = 7;
  base[111] = 3;
  base[113] = 45;
  const UserRecord plain(base);
  // The name takes bytes 0 to 24, the level 107, and the three 16-bit fields 108, 111 and 113 with
  // the byte after each. Byte 110 belongs to none of them and is therefore changed too.
  auto isField = [](std::size_t i) {
    return i < 25 || i == 107 || i == 108 || i == 109 || (i >= 111 && i <= 114);
  };
  for (std::size_t i = 0; i < userRecordLength; ++i) {
    if (isField(i)) {
      continue;
    }
    SCOPED_TRACE("byte " + std::to_string(i));
    // Starts again from base each time, so exactly one byte differs and a failure names the guilty
    // offset.
    UserRecord::Bytes changed = base;
    changed[i] = 0xFF;
    const UserRecord record(changed);
    EXPECT_EQ(record.userName(), plain.userName());
    EXPECT_EQ(record.securityLevel(), 20);
    EXPECT_EQ(record.timesOn(), 7);
    EXPECT_EQ(record.uploads(), 3);
    EXPECT_EQ(record.downloads(), 45);
  }
}

}  // namespace
}  // namespace quotaman
