// The files a run writes beside its report, asked for on the command line
// (--bulletin, --csv, --json), made from the selected callers when the scan
// has ended and handed to a writer: the disk's (posix_report_file.h) or
// standard output for "-". Each file's bytes are made as they are written,
// a few kilobytes at a time, never whole in memory. Pure: the writer and
// the clock come in.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.h"
#include "report/report_listing.h"
#include "report_files/bulletin.h"
#include "report_files/byte_stream.h"
#include "report_files/listing_marks.h"

namespace quotaman {

enum class ReportFileKind { Bulletin, Csv, Json };

// FILE "-" is standard output.
inline constexpr std::string_view standardOutputName = "-";

struct ReportFileRequest {
  ReportFileKind kind = ReportFileKind::Bulletin;
  std::string path;
  BulletinFormat format = BulletinFormat::PcBoard;  // bulletins only
  BulletinOrder order = BulletinOrder::Report;      // bulletins only
  friend bool operator==(const ReportFileRequest&, const ReportFileRequest&) = default;

  bool toStandardOutput() const { return path == standardOutputName; }
};

// What the sysop puts into the bulletin: the title and limit, and the
// sysop's own display files around the list (--bulletin-header,
// --bulletin-footer), named by the command line and read before the run,
// copied as they are.
struct BulletinDress {
  BulletinShape shape;
  std::string headerPath;  // empty: none
  std::string footerPath;
  std::string header;
  std::string footer;
  friend bool operator==(const BulletinDress&, const BulletinDress&) = default;
};

// "bulletin 'BLT1'", "csv 'callers.csv'", "json standard output": how a line
// on standard error names the file.
std::string reportFileName(const ReportFileRequest& request);

// Hands a file's bytes to a sink, in pieces of at most a few kilobytes, and
// stops at the first the sink does not take: whether all were taken.
using FileBytes = std::function<bool(const ByteSink& sink)>;

// The file's bytes for the report that ran, dated `when`, to `sink`.
bool writeReportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                          const std::tm& when, const BulletinDress& dress, const ByteSink& sink,
                          const ListingMarks* marks = nullptr);
inline bool writeReportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                                 const std::tm& when, const ByteSink& sink) {
  return writeReportFileBytes(request, listing, when, BulletinDress{}, sink);
}
// The same bytes, all of them.
std::string reportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                            const std::tm& when, const BulletinDress& dress = {},
                            const ListingMarks* marks = nullptr);

class ReportFiles : public ReportListener {
 public:
  // Writes the bytes of one file, made as they are written; nothing when
  // they are in place, else why not, as the system said it.
  using Writer =
      std::function<std::optional<std::string>(const ReportFileRequest&, const FileBytes& bytes)>;

  ReportFiles(std::vector<ReportFileRequest> requests, Clock& clock, Writer writer);
  ReportFiles(std::vector<ReportFileRequest> requests, Clock& clock, Writer writer,
              BulletinDress dress);

  // Every file written, in the order asked for, all dated by one reading of
  // the clock; one that fails does not keep the others from being written.
  void scanEnded(const ReportListing& listing) override;
  // The same with what the history says of the callers (none: the files as
  // without a history), dated `when`.
  void writeFiles(const ReportListing& listing, const ListingMarks* marks, const std::tm& when);

  // "bulletin 'BLT1': No space left on device", one for each file that
  // could not be written.
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  std::vector<ReportFileRequest> requests_;
  Clock& clock_;
  Writer writer_;
  BulletinDress dress_;
  std::vector<std::string> failures_;
};

}  // namespace quotaman
