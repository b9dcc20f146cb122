/*
 * Collects the name of each scanned record, then has the finished listing kept under its run key
 * and passes the resulting marks to the quiet lines and the report files.
 */
#include "history/history_keeper.h"

#include <utility>

#include "console/clock_text.h"

namespace quotaman {

HistoryKeeper::HistoryKeeper(std::string board, Clock& clock, Keep keep, ReportFiles* files,
                             QuietText quietText)
    : board_(std::move(board)),
      clock_(clock),
      keep_(std::move(keep)),
      files_(files),
      quietText_(quietText) {}

void HistoryKeeper::recordScanned(int recordNumber, const UserRecord& record) {
  names_.add(recordNumber, record.userName());
}

void HistoryKeeper::scanEnded(const ReportListing& listing) {
  // One reading of the clock dates the run kept and its files alike.
  const std::tm when = clock_.localTime();
  // The marks are used below even when a failure comes with them, so a run that could not be kept
  // still has its files written.
  HistoryOutcome outcome = keep_(runKeyOf(board_, listing), isoDateTimeOf(when), listing, names_);
  marks_ = std::move(outcome.marks);
  failure_ = std::move(outcome.failure);
  if (quietText_ == QuietText::Wanted) {
    quietLines_ = historyLines(listing, *marks_, HistoryLinesFor::QuietText);
  }
  if (files_ != nullptr) {
    files_->writeFiles(listing, &*marks_, when);
  }
}

}  // namespace quotaman
