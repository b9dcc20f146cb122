// The report that ran as JSON for scripts: which report, the three answers
// it ran with, when, how many records the scan read, and the selected
// callers in the report's order, each with the fields of the CSV (the
// ratio a whole number for every caller, timesOn); with exempt callers
// asked for, callersExempted before the callers.
// Written with nlohmann-json; the text is UTF-8 and ends in a line end.
#pragma once

#include <ctime>
#include <string>

#include "report/report_listing.h"

namespace quotaman {

// `when` is the local time the report is dated, given with its offset.
std::string jsonListing(const ReportListing& listing, const std::tm& when);

// The names the report field takes, those --report takes.
std::string reportWord(ReportName name);

}  // namespace quotaman
