/*
 * Lays a caller's five fields into the 400-byte record, as the inverse of the getters in
 * UserRecord.
 */
#include "records/user_record.h"

#include <algorithm>

namespace quotaman {

namespace {

void putSigned16(UserRecord::Bytes& bytes, std::size_t offset, int value) {
  // The conversion keeps the value modulo 65536: -2 becomes 0xFFFE, stored as FE then FF, and
  // signed16At turns it back into -2.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

void writeUserFields(UserRecord::Bytes& bytes, const UserFields& fields) {
  const std::size_t nameBytes = std::min(fields.userName.size(), userNameLength);
  auto name = bytes.begin() + userNameOffset;
  std::copy_n(fields.userName.begin(), nameBytes, name);
  std::fill(name + nameBytes, name + userNameLength, std::uint8_t{' '});
  bytes[securityLevelOffset] = static_cast<std::uint8_t>(fields.securityLevel);
  putSigned16(bytes, timesOnOffset, fields.timesOn);
  putSigned16(bytes, uploadsOffset, fields.uploads);
  putSigned16(bytes, downloadsOffset, fields.downloads);
}

UserRecord::Bytes encodeUserRecord(const UserFields& fields, std::uint8_t junk) {
  UserRecord::Bytes bytes;
  // The junk goes in first, since filling afterwards would wipe out the fields.
  bytes.fill(junk);
  writeUserFields(bytes, fields);
  return bytes;
}

}  // namespace quotaman
