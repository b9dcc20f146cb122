#include "report/report_rig.h"

#include <algorithm>

namespace quotaman::testing {

namespace {

void putSigned16(UserRecord& record, std::size_t offset, int value) {
  const auto bits = static_cast<std::uint16_t>(value);
  record.bytes()[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  record.bytes()[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace

UserRecord makeUser(std::string_view name, int securityLevel, int timesOn, int uploads,
                    int downloads) {
  UserRecord record;
  auto& bytes = record.bytes();
  std::fill_n(bytes.begin() + userNameOffset, userNameLength, std::uint8_t{' '});
  std::copy_n(name.begin(), std::min(name.size(), userNameLength), bytes.begin() + userNameOffset);
  bytes[securityLevelOffset] = static_cast<std::uint8_t>(securityLevel);
  putSigned16(record, timesOnOffset, timesOn);
  putSigned16(record, uploadsOffset, uploads);
  putSigned16(record, downloadsOffset, downloads);
  return record;
}

std::vector<std::string> printerLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) {
    lines.push_back(bytes.substr(start));
  }
  return lines;
}

std::string lineEnds(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += "\r\n";
  }
  return text;
}

}  // namespace quotaman::testing
