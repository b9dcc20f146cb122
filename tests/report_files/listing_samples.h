// Small listings for the tests of the files written beside the report.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "records/record_scanner.h"
#include "records/user_record.h"
#include "report/report_listing.h"
#include "support/users_files.h"

namespace quotaman::testing {

// A listing of the violators report (limit 10, LOW 10, NEW 20, 60 records
// scanned) with the given callers, numbered as given.
inline ReportListing listingOf(const std::vector<std::pair<int, UserFields>>& callers,
                               ReportKind kind = 1) {
  ReportListing listing{kind, "", 10, 10, 20, {}, 60};
  if (kind == 2) listing.reportTitle = lowUsersTitle;
  if (kind == 3) listing.reportTitle = newUsersTitle;
  for (const auto& [number, fields] : callers) {
    const UserRecord record = userRecord(fields);
    listing.callers.push_back(
        listCaller(static_cast<float>(number), record, computeUserRatio(record)));
  }
  return listing;
}

// 5 March 1999, 14:07:09, an hour east of UTC.
inline std::tm sampleTime(long offsetSeconds = 3600) {
  std::tm when{};
  when.tm_year = 99;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  when.tm_gmtoff = offsetSeconds;
  return when;
}

}  // namespace quotaman::testing
