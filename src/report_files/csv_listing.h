// The selected callers as CSV for scripts (RFC 4180): a header row, then
// one row per caller in the report's order, every row ended by CR LF. The
// columns: recordNumber, userName (UTF-8, trailing blanks cut),
// securityLevel, uploads, downloads, ratioPrinted (the ratio's field as the
// report prints it, blanks included: " 5", "%150 "), userRatio (the ratio
// as a whole number, 150 for that overflow form too), timesOn, and with
// exempt callers asked for, callersExempted (how many were left out, the
// same on every row).
// With the history's marks four more: firstListed (ISO 8601), runsListed,
// new (true or false; empty without an earlier run to compare with) and
// left (empty for a listed caller), then a row for each caller who left
// the list, as the earlier run listed them, with left "in USERS" or "gone".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/report_listing.h"
#include "report_files/byte_stream.h"
#include "report_files/listing_marks.h"

namespace quotaman {

std::string csvListing(const ReportListing& listing, const ListingMarks* marks = nullptr);
// The same, row by row to a sink (report_files/report_files.h); whether it took
// everything.
bool writeCsvListing(const ReportListing& listing, const ByteSink& sink,
                     const ListingMarks* marks = nullptr);

// One field as RFC 4180 writes it: in double quotes, each quote doubled,
// when it holds a comma, a quote, a line end or a blank at either end (a
// reader must not trim it), as it is otherwise.
std::string csvField(std::string_view text);

// A field of text that a caller chose (a name) as csvField writes it, behind
// a single quote when it starts with what a spreadsheet reads as the start
// of a formula ("=", "+", "-", "@", a tab or a carriage return): a name such
// as "=HYPERLINK(...)" is then shown as text, never run.
std::string csvTextField(std::string_view text);

}  // namespace quotaman
