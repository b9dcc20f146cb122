// One USERS record of any 400 bytes under any finite settings: the five
// fields as the bytes hold them, the ratio as the floor of the exact
// quotient, and the three selection rules consistent with each other.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "records/record_scanner.h"
#include "records/user_record.h"
#include "console/report_settings.h"

namespace {

using quotaman::isSelected;
using quotaman::ReportSettings;
using quotaman::UserRecord;

int signed16(const UserRecord::Bytes& b, std::size_t at) {
  const auto value =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quotaman::fuzz::ByteReader in(data, size);
  ReportSettings settings;
  settings.ratioLimit = in.setting();
  settings.lowLevel = in.setting();
  settings.newLevel = in.setting();
  const float kind = in.setting();
  UserRecord::Bytes bytes{};
  for (auto& b : bytes) b = in.byte();
  const UserRecord record(bytes);

  // The fields.
  FUZZ_CHECK(record.userName().size() == quotaman::userNameLength &&
                 std::memcmp(record.userName().data(), bytes.data(), 25) == 0,
             "name");
  FUZZ_CHECK(record.securityLevel() == bytes[107], "level %d", record.securityLevel());
  FUZZ_CHECK(record.timesOn() == signed16(bytes, 108), "times on %d", record.timesOn());
  FUZZ_CHECK(record.uploads() == signed16(bytes, 111), "uploads %d", record.uploads());
  FUZZ_CHECK(record.downloads() == signed16(bytes, 113), "downloads %d", record.downloads());

  // The ratio: floor of the exact quotient, no uploads counting as one. The
  // quotient in double is close enough: one of 16-bit counts that is not a
  // whole number lies at least 1/32768 away from one.
  const float ratio = quotaman::computeUserRatio(record);
  const int divisor = record.uploads() == 0 ? 1 : record.uploads();
  const double exact = std::floor(static_cast<double>(record.downloads()) / divisor);
  FUZZ_CHECK(static_cast<double>(ratio) == exact, "ratio %g for %d / %d",
             static_cast<double>(ratio), record.downloads(), record.uploads());
  FUZZ_CHECK(ratio >= -32768 && ratio <= 32768, "ratio %g", static_cast<double>(ratio));

  // The rules.
  const bool violator = isSelected(1, record, ratio, settings);
  const bool low = isSelected(2, record, ratio, settings);
  const bool fresh = isSelected(3, record, ratio, settings);
  const float level = static_cast<float>(record.securityLevel());
  FUZZ_CHECK(violator == (ratio > settings.ratioLimit), "violator");
  FUZZ_CHECK(
      low == (level == settings.lowLevel && ratio <= settings.ratioLimit && record.uploads() != 0),
      "low");
  FUZZ_CHECK(fresh == (level == settings.newLevel && record.uploads() > 0), "new");
  FUZZ_CHECK(!(low && violator), "a LOW user over the limit");
  // Every kind but 2 and 3 is the violators report.
  for (const float other : {kind, 0.0f, -1.0f, 1.5f, 2.5f, 4.0f, -2.0f, 3.0000002f, 1e30f}) {
    if (other != 2 && other != 3) {
      FUZZ_CHECK(isSelected(other, record, ratio, settings) == violator, "kind %g",
                 static_cast<double>(other));
    }
  }
  // A lower limit keeps every violator; the NEW report ignores the limit and
  // the LOW level; the violators report ignores both levels.
  ReportSettings lower = settings;
  lower.ratioLimit = std::nextafter(settings.ratioLimit, -INFINITY);
  lower.lowLevel = settings.newLevel + 1;
  lower.newLevel = settings.lowLevel - 1;
  if (std::isfinite(lower.ratioLimit) && std::isfinite(lower.lowLevel) &&
      std::isfinite(lower.newLevel)) {
    FUZZ_CHECK(!violator || isSelected(1, record, ratio, lower), "lower limit lost a violator");
    ReportSettings otherLimit = settings;
    otherLimit.ratioLimit = -settings.ratioLimit;
    otherLimit.lowLevel = lower.lowLevel;
    FUZZ_CHECK(isSelected(3, record, ratio, otherLimit) == fresh,
               "the NEW report depends on the limit");
    ReportSettings otherLevels = settings;
    otherLevels.lowLevel = lower.lowLevel;
    otherLevels.newLevel = lower.newLevel;
    FUZZ_CHECK(isSelected(1, record, ratio, otherLevels) == violator,
               "the violators depend on a level");
  }
  // A level that is not a whole number from 0 to 255 meets no record.
  if (settings.lowLevel != std::floor(settings.lowLevel) || settings.lowLevel < 0 ||
      settings.lowLevel > 255) {
    FUZZ_CHECK(!low, "LOW level %g met", static_cast<double>(settings.lowLevel));
  }
  if (settings.newLevel != std::floor(settings.newLevel) || settings.newLevel < 0 ||
      settings.newLevel > 255) {
    FUZZ_CHECK(!fresh, "NEW level %g met", static_cast<double>(settings.newLevel));
  }
  return 0;
}
