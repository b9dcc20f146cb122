// The report that ran as JSON for scripts: which report, the three answers
// it ran with, when, how many records the scan read, and the selected
// callers in the report's order, each with the fields of the CSV (the
// ratio a whole number for every caller, timesOn); with exempt callers
// asked for, callersExempted before the callers.
// Each value is written by nlohmann-json's serializer: the report's fields
// as one small document, then each caller as one, set into the array at
// its place and depth, so that the text is exactly the whole document's
// dump with an indent of 2, without the whole document in memory. The text
// is UTF-8 and ends in a line end.
// With the history's marks, each caller has firstListed, runsListed and new
// too, and the report history ("compared", "first run", "unread"),
// comparedWith (the earlier run's dateTime, or null) and left: the callers
// who left the list, as the earlier run listed them, each with inUsers.
#pragma once

#include <ctime>
#include <string>

#include "report/report_listing.h"
#include "report_files/byte_stream.h"
#include "report_files/listing_marks.h"

namespace quotaman {

// `when` is the local time the report is dated, given with its offset.
std::string jsonListing(const ReportListing& listing, const std::tm& when,
                        const ListingMarks* marks = nullptr);
// The same, caller by caller to a sink; whether it took everything.
bool writeJsonListing(const ReportListing& listing, const std::tm& when, const ByteSink& sink,
                      const ListingMarks* marks = nullptr);

// The names the report field takes, those --report takes.
std::string reportWord(ReportName name);

}  // namespace quotaman
