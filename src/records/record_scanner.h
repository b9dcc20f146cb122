// The one pass over the USERS file: announce it, sound the tone burst, then
// read the records in order, compute each caller's ratio and hand every
// record the chosen report selects to the detail line, as soon as it is read.
#pragma once

#include <functional>

#include "console/console.h"
#include "console/report_settings.h"
#include "records/user_record.h"
#include "records/users_file.h"

namespace quotaman {

// Prints one selected record. recordNumber is the record's 1-based place in
// the file, a whole number kept as the program keeps all its counters.
using DetailLineSink =
    std::function<void(float recordNumber, const UserRecord& record, float userRatio)>;

// The caller's whole-number ratio of downloads to uploads: the floor of the
// exact quotient, toward minus infinity also when it is negative. A caller
// without uploads counts as having uploaded once. The result lies in
// -32768..32768 and is exact in a float.
float computeUserRatio(const UserRecord& record);
// The same from the two counts.
float userRatioOf(int uploads, int downloads);

// Whether the record goes into the report the kind names (reportNameOf). The
// settings are compared exactly as entered: a fractional level matches no
// record, a fractional limit is not rounded.
bool isSelected(ReportKind reportKind, const UserRecord& record, float userRatio,
                const ReportSettings& settings);

// The frequency in hertz of a burst tone for the random number r in [0, 1):
// 37 + 2000 r to the nearest whole number, halves to even, so 37..2037.
int burstFrequencyHz(float r);

namespace RecordScanner {

inline constexpr int burstToneCount = 80;
inline constexpr double burstToneTicks = 0.5;  // about 27.5 ms each
inline constexpr int lastRecordNumber = 9999;

// The scan, once per run, of a file that is open and not yet read: the
// announcement, the tone burst, then every whole record up to number 9999.
// Returns recordsScanned, the number of whole records examined. The file
// stays open. `seen`, when given, is shown every whole record before it is
// selected or not.
using RecordSeen = std::function<void(float recordNumber, const UserRecord& record)>;
int run(Console& console, UsersFile& usersFile, const ReportSettings& settings,
        const ReportChoice& choice, const DetailLineSink& detailLine, const RecordSeen& seen = {});

}  // namespace RecordScanner

}  // namespace quotaman
