#include "records/record_scanner.h"

#include <cstdint>

#include "console/number_form.h"
#include "console/report_kind.h"
#include "records/random_source.h"

namespace quotaman {

float computeUserRatio(const UserRecord& record) {
  return userRatioOf(record.uploads(), record.downloads());
}

float userRatioOf(int uploads, int downloads) {
  if (uploads == 0) {
    return static_cast<float>(downloads);
  }
  // Integer division truncates toward zero; one less makes it the floor
  // whenever the quotient is negative and not whole. Both counts are 16-bit,
  // so -32768 / -1 = 32768 fits an int.
  int quotient = downloads / uploads;
  if (downloads % uploads != 0 && (downloads < 0) != (uploads < 0)) {
    --quotient;
  }
  return static_cast<float>(quotient);
}

bool isSelected(ReportKind reportKind, const UserRecord& record, float userRatio,
                const ReportSettings& settings) {
  const auto level = static_cast<float>(record.securityLevel());
  switch (reportNameOf(reportKind)) {
    case ReportName::LowUsers:
      return level == settings.lowLevel && userRatio <= settings.ratioLimit &&
             record.uploads() != 0;
    case ReportName::NewUsers:
      return level == settings.newLevel && record.uploads() > 0;
    case ReportName::Violators:
      break;
  }
  return userRatio > settings.ratioLimit;
}

int burstFrequencyHz(float r) {
  // In double the sum is exact (r has 24 significant bits), so the rounding
  // below sees the true value, and rounds halves to even.
  return static_cast<int>(nearestWhole(37.0 + 2000.0 * static_cast<double>(r)));
}

namespace RecordScanner {

int run(Console& console, UsersFile& usersFile, const ReportSettings& settings,
        const ReportChoice& choice, const DetailLineSink& detailLine, const RecordSeen& seen) {
  console.printText(OutputDevice::Screen, "reading USERS file ....");
  console.endLine(OutputDevice::Screen);

  // A fresh source for every scan: the burst sounds the same at every run.
  RandomSource randomSource;
  for (int i = 0; i < burstToneCount; ++i) {
    console.tone(burstFrequencyHz(randomSource.next()), burstToneTicks);
  }

  float recordNumber = 1;
  std::uint64_t waits = console.waits();
  for (; recordNumber <= lastRecordNumber; recordNumber += 1) {
    // Records fetched ahead before a wait (a page's key, a busy printer)
    // are read again: the board may have changed them meanwhile.
    if (console.waits() != waits) {
      waits = console.waits();
      usersFile.forgetBlock();
    }
    usersFile.read(static_cast<long>(recordNumber));
    if (usersFile.atEnd()) {
      break;
    }
    const UserRecord& record = usersFile.record();
    if (seen) {
      seen(recordNumber, record);
    }
    const float userRatio = computeUserRatio(record);
    if (isSelected(choice.reportKind, record, userRatio, settings)) {
      detailLine(recordNumber, record, userRatio);
    }
  }
  return static_cast<int>(recordNumber) - 1;
}

}  // namespace RecordScanner

}  // namespace quotaman
