// One 400-byte record of the board's USERS file and the five fields the
// program reads from it. Every other byte is carried along untouched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quotaman {

inline constexpr std::size_t userRecordLength = 400;
inline constexpr std::size_t userNameLength = 25;

// Byte offsets of the interpreted fields; the 16-bit fields are signed,
// low byte first.
inline constexpr std::size_t userNameOffset = 0;
inline constexpr std::size_t securityLevelOffset = 107;
inline constexpr std::size_t timesOnOffset = 108;
inline constexpr std::size_t uploadsOffset = 111;
inline constexpr std::size_t downloadsOffset = 113;

class UserRecord {
 public:
  using Bytes = std::array<std::uint8_t, userRecordLength>;

  UserRecord() { bytes_.fill(0); }
  explicit UserRecord(const Bytes& bytes) : bytes_(bytes) {}

  // The 25 name bytes exactly as stored: no terminator, nothing trimmed.
  std::string_view userName() const {
    return {reinterpret_cast<const char*>(bytes_.data()) + userNameOffset, userNameLength};
  }
  int securityLevel() const { return bytes_[securityLevelOffset]; }
  int timesOn() const { return signed16At(timesOnOffset); }
  int uploads() const { return signed16At(uploadsOffset); }
  int downloads() const { return signed16At(downloadsOffset); }

  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  int signed16At(std::size_t offset) const {
    const int value = bytes_[offset] | (bytes_[offset + 1] << 8);
    return value >= 0x8000 ? value - 0x10000 : value;
  }

  Bytes bytes_;
};

// The five fields as a board would write them, for making USERS files.
struct UserFields {
  std::string userName;   // at most 25 bytes; stored padded with blanks
  int securityLevel = 0;  // 0..255
  int timesOn = 0;        // the 16-bit counts: -32768..65535, stored as 16 bits,
  int uploads = 0;        // so 65535 and -1 are the same stored value
  int downloads = 0;
  friend bool operator==(const UserFields&, const UserFields&) = default;
};

// Writes the five fields into `bytes` and leaves every other byte as it is,
// so the caller chooses what stands outside them. A name longer than 25
// bytes is cut to 25.
void writeUserFields(UserRecord::Bytes& bytes, const UserFields& fields);

// A whole record: the fields, and `junk` in every byte outside them.
UserRecord::Bytes encodeUserRecord(const UserFields& fields, std::uint8_t junk = 0);

}  // namespace quotaman
