// The USERS maker: builds a USERS file of 400-byte records from a plain
// text list of callers, or from a seeded random board, for trying the
// program out and for its tests.
//
// The list has one caller a line, five fields separated by '|':
//
//   name | level | times on | uploads | downloads
//
//   # a whole-line comment; blank lines are skipped too
//   ZED QUIMBLY        |  20 |   4 |  1 |   0
//   ODD BYTES \xC9\xBB |  10 |   1 |  0 |  12
//
// Blanks around each field are dropped. The name is at most 25 bytes after
// its escapes (\xHH for any byte, \\ for a backslash, \| for a bar, \s for a
// blank kept at either end) and is stored padded with blanks. The level is
// 0..255; times on, uploads and downloads are -32768..65535 and stored as
// 16 bits, so 65535 and -1 are the same stored value.
//
// Every byte of a record outside the five fields is filled with junk that
// is never zero and differs from byte to byte and record to record, so a
// reader that takes a field from the wrong offset reads nonsense.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/user_record.h"

namespace quotaman::mkusers {

// A caller of the list: the five fields of its record (the name as its
// stored bytes, at most 25, without the padding).
using Caller = UserFields;

// A line of the list that cannot be read; lineNumber counts from 1.
class DescriptionError : public std::runtime_error {
 public:
  DescriptionError(int lineNumber, const std::string& message);
  int lineNumber() const { return lineNumber_; }

 private:
  int lineNumber_;
};

std::vector<Caller> parseCallers(std::string_view text);

// The list form of the callers, which parseCallers reads back unchanged.
std::string describeCallers(const std::vector<Caller>& callers);

// The junk byte at `offset` of record `recordNumber` (1-based): never 0.
std::uint8_t junkByte(std::size_t recordNumber, std::size_t offset);

// Whether `offset` belongs to one of the five fields.
bool isFieldByte(std::size_t offset);

UserRecord::Bytes makeRecord(const Caller& caller, std::size_t recordNumber);
std::string makeUsersFile(const std::vector<Caller>& callers);

// `count` invented callers drawn from `seed`: the same seed gives the same
// board. A mix of ordinary callers, heavy downloaders, callers without
// uploads, new and low-level callers.
std::vector<Caller> randomCallers(std::size_t count, std::uint64_t seed);

}  // namespace quotaman::mkusers
