/*
 * Turns a finished listing into the bytes of each requested file and hands them to the writer
 * given at construction. When the scan ends the requests are served in their order, and a reason
 * returned by the writer is kept in failures_ under the file's name while the rest still go on.
 * CSV and JSON come directly from the listing; a bulletin is first laid out as lines.
 */
#include "exports/report_files.h"

#include <utility>

#include "console/shell_quote.h"
#include "exports/bulletin_page.h"
#include "exports/csv_listing.h"
#include "exports/json_listing.h"

namespace quotaman {

std::string reportFileName(const ReportFileRequest& request) {
  std::string name;
  switch (request.kind) {
    case ReportFileKind::Bulletin:
      name = "bulletin";
      break;
    case ReportFileKind::Csv:
      name = "csv";
      break;
    case ReportFileKind::Json:
      name = "json";
      break;
  }
  return request.toStandardOutput() ? name + " standard output"
                                    : name + " " + shellQuoted(request.path);
}

std::string reportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                            const std::tm& when, const BulletinDress& dress) {
  switch (request.kind) {
    case ReportFileKind::Csv:
      return csvListing(listing);
    case ReportFileKind::Json:
      return jsonListing(listing, when);
    case ReportFileKind::Bulletin:
      break;
  }
  const std::vector<BulletinLine> lines = bulletinLines(listing, when, request.order, dress.shape);
  // The page takes the header and footer as arguments; the other forms have them joined before and
  // after the finished bytes.
  if (request.format == BulletinFormat::Html) {
    return bulletinPage(lines, dress.header, dress.footer);
  }
  return dress.header + bulletinBytes(lines, request.format) + dress.footer;
}

ReportFiles::ReportFiles(std::vector<ReportFileRequest> requests, Clock& clock, Writer writer)
    : requests_(std::move(requests)), clock_(clock), writer_(std::move(writer)) {}

ReportFiles::ReportFiles(std::vector<ReportFileRequest> requests, Clock& clock, Writer writer,
                         BulletinDress dress)
    : requests_(std::move(requests)),
      clock_(clock),
      writer_(std::move(writer)),
      dress_(std::move(dress)) {}

void ReportFiles::scanEnded(const ReportListing& listing) {
  // Read once before the loop, so that the files of one scan share one date and time.
  const std::tm when = clock_.localTime();
  for (const ReportFileRequest& request : requests_) {
    if (auto why = writer_(request, reportFileBytes(request, listing, when, dress_))) {
      failures_.push_back(reportFileName(request) + ": " + *why);
    }
  }
}

}  // namespace quotaman
