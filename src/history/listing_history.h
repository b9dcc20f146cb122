// The comparison of a report's list with the list of the last earlier run
// of the same board and settings: who is new on it, since when each caller
// has been on it, and who left it. Pure: the earlier run comes in as it was
// kept, the names USERS holds now as the scan read them.
//
// A caller across runs is the record number together with the 25 name bytes
// as stored: a record the board gives to a new caller is a new caller, and a
// caller renamed in place is a new caller too (the old name left the list).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/user_record.h"
#include "report/report_listing.h"
#include "report_files/listing_marks.h"

namespace quotaman {

// Which runs are compared: the same board's directory and the same report
// with the same three answers.
struct RunKey {
  std::string board;   // the board's directory, an absolute path
  std::string report;  // "violators", "low" or "new"
  double ratioLimit = 0;
  double lowLevel = 0;
  double newLevel = 0;
  friend bool operator==(const RunKey&, const RunKey&) = default;
};

RunKey runKeyOf(const std::string& board, const ReportListing& listing);

// A caller as a run kept them: the identity, the numbers as listed (the
// name of `fields` unused) and the history's mark of that run. Made into a
// ListedCaller only for a caller who left, so that an earlier run of many
// callers costs little memory.
struct KeptCaller {
  int recordNumber = 0;
  std::string userName;  // the 25 bytes as stored
  UserFields fields;
  CallerMark mark;
};

// The fields a run keeps of a caller, made into the caller the report
// listed (its detail line included).
ListedCaller listedCallerOf(int recordNumber, std::string_view nameBytes, const UserFields& fields);

struct KeptRun {
  std::string dateTime;             // ISO 8601 with its offset
  std::vector<KeptCaller> callers;  // in any order; one a record
};

// The name bytes of every record the scan read, by record number.
class ScannedNames {
 public:
  void add(int recordNumber, std::string_view name);
  // The 25 name bytes of that record, or nothing when the scan did not read
  // it (the file is shorter).
  std::optional<std::string_view> at(int recordNumber) const;

 private:
  std::string names_;  // userNameLength bytes a record, from record 1 on
  int count_ = 0;
};

bool sameCaller(const ListedCaller& a, const ListedCaller& b);

// The marks of `listing`, a run dated `dateTime`, against `previous`, the
// last earlier run kept of the same board and settings (none: this is the
// first run kept, and nothing is marked). The listing's callers are in
// record order, as the scan lists them.
ListingMarks compareWithPrevious(const std::optional<KeptRun>& previous,
                                 const ReportListing& listing, const ScannedNames& names,
                                 const std::string& dateTime);

}  // namespace quotaman
