// The history beside the report: told every record as the scan reads it
// and the list when the scan has ended, it has the run kept (compared with
// the last earlier run of the same board and settings, and appended), and
// hands the marks to the report's files, which it writes then. Pure: the
// keeping comes in (sqlite_history_file.h in the program).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/devices.h"
#include "history/listing_history.h"
#include "history/sqlite_history_file.h"
#include "report_files/report_files.h"

namespace quotaman {

class HistoryKeeper : public ReportListener {
 public:
  using Keep =
      std::function<HistoryOutcome(const RunKey& key, const std::string& dateTime,
                                   const ReportListing& listing, const ScannedNames& names)>;

  // `board` is the board's directory as an absolute path; `files`, when
  // there are any, are written with the marks once the run is kept. The
  // quiet text's lines are made only where there is a quiet text.
  enum class QuietText { None, Wanted };
  HistoryKeeper(std::string board, Clock& clock, Keep keep, ReportFiles* files,
                QuietText quietText = QuietText::Wanted);

  bool wantsEveryRecord() const override { return true; }
  void recordScanned(int recordNumber, const UserRecord& record) override;
  void scanEnded(const ReportListing& listing) override;

  // After the scan: the marks, and the lines the quiet plain text adds after
  // its count line; before it, nothing.
  const std::optional<ListingMarks>& marks() const { return marks_; }
  const std::vector<std::string>& quietLines() const { return quietLines_; }
  // Why the run could not be kept, as SQLite said it ("database is locked").
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::string board_;
  Clock& clock_;
  Keep keep_;
  ReportFiles* files_;
  QuietText quietText_;
  ScannedNames names_;
  std::optional<ListingMarks> marks_;
  std::vector<std::string> quietLines_;
  std::optional<std::string> failure_;
};

}  // namespace quotaman
