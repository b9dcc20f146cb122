/*
 * Makes the bytes of the requested files and passes them to a writer. Nothing is built ahead: for
 * every request the writer gets a function that makes the bytes piece by piece when called with a
 * sink. A sink that refuses a piece stops the making, and a writer's failure is kept as a line of
 * text while the loop goes on.
 */
#include "report_files/report_files.h"

#include <utility>

#include "console/shell_quote.h"
#include "report_files/bulletin_page.h"
#include "report_files/csv_listing.h"
#include "report_files/json_listing.h"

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

bool writeReportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                          const std::tm& when, const BulletinDress& dress, const ByteSink& sink,
                          const ListingMarks* marks) {
  switch (request.kind) {
    case ReportFileKind::Csv:
      return writeCsvListing(listing, sink, marks);
    case ReportFileKind::Json:
      return writeJsonListing(listing, when, sink, marks);
    case ReportFileKind::Bulletin:
      break;
  }
  // The page writer takes header and footer as arguments; for the other formats they are written
  // here, around the list.
  if (request.format == BulletinFormat::Html) {
    return writeBulletinPage(listing, when, request.order, dress.shape, dress.header, dress.footer,
                             sink, marks);
  }
  // The chain keeps the order header, list, footer and stops at the first part not taken; an empty
  // header or footer counts as written without calling the sink.
  return (dress.header.empty() || sink(dress.header)) &&
         writeBulletin(listing, when, request.order, request.format, dress.shape, sink, marks) &&
         (dress.footer.empty() || sink(dress.footer));
}

std::string reportFileBytes(const ReportFileRequest& request, const ReportListing& listing,
                            const std::tm& when, const BulletinDress& dress,
                            const ListingMarks* marks) {
  std::string bytes;
  // The result is dropped because this sink takes every piece.
  writeReportFileBytes(
      request, listing, when, dress,
      [&bytes](std::string_view piece) {
        bytes += piece;
        return true;
      },
      marks);
  return bytes;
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
  writeFiles(listing, nullptr, clock_.localTime());
}

void ReportFiles::writeFiles(const ReportListing& listing, const ListingMarks* marks,
                             const std::tm& when) {
  for (const ReportFileRequest& request : requests_) {
    // Captures by reference, so the writer must be done with it before returning. It may be called
    // more than once: a call makes the bytes from the start, with the same date.
    const FileBytes bytes = [&](const ByteSink& sink) {
      return writeReportFileBytes(request, listing, when, dress_, sink, marks);
    };
    if (auto why = writer_(request, bytes)) {
      failures_.push_back(reportFileName(request) + ": " + *why);
    }
  }
}

}  // namespace quotaman
