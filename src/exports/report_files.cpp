/*
 * Turns the requested files into bytes and hands each to the writer passed in. scanEnded drives
 * the work: it reads the clock once, then builds, writes and notes a failure request by request,
 * so failures() is complete only after it returns.
 */
#include "exports/report_files.h"

#include <utility>

#include "console/shell_quote.h"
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
                            const std::tm& when) {
  switch (request.kind) {
    case ReportFileKind::Csv:
      return csvListing(listing);
    case ReportFileKind::Json:
      return jsonListing(listing, when);
    case ReportFileKind::Bulletin:
      break;
  }
  // Bulletins leave the switch to get here; the request's order and format are used for them
  // alone.
  return bulletinBytes(bulletinLines(listing, when, request.order), request.format);
}

// The clock is held by reference and must outlive this object; the requests and the writer are
// moved in and owned.
ReportFiles::ReportFiles(std::vector<ReportFileRequest> requests, Clock& clock, Writer writer)
    : requests_(std::move(requests)), clock_(clock), writer_(std::move(writer)) {}

void ReportFiles::scanEnded(const ReportListing& listing) {
  const std::tm when = clock_.localTime();
  for (const ReportFileRequest& request : requests_) {
    if (auto why = writer_(request, reportFileBytes(request, listing, when))) {
      failures_.push_back(reportFileName(request) + ": " + *why);
    }
  }
}

}  // namespace quotaman
