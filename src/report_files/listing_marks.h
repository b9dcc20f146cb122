// What the history of earlier runs says of a report's callers, handed to the
// files written beside the report: for each listed caller whether the list
// is new to them and since when they have been on it, and the callers who
// were on the list of the run compared with and are not now. Made by the
// history (src/history/); here only read. Also the texts of the marks that
// the bulletins and the quiet plain text share.
#pragma once

#include <string>
#include <vector>

#include "report/report_listing.h"

namespace quotaman {

enum class HistoryState {
  Compared,  // an earlier run of the same board and settings was found
  FirstRun,  // none: nothing is marked
  Unread,    // the history could not be read: nothing is known
};

// One listed caller: the first run of the unbroken line of runs (of the same
// board and settings) that listed them, as ISO 8601 with its offset, and
// how many runs that line holds, this one included. isNew: listed now and
// not by the run compared with.
struct CallerMark {
  std::string firstListed;
  int runsListed = 1;
  bool isNew = false;
  friend bool operator==(const CallerMark&, const CallerMark&) = default;
};

// A caller the run compared with listed and this one does not, as that run
// listed them. inUsers: the same record still holds the same name, so the
// caller left the list by their numbers (or level); otherwise the caller is
// gone from USERS (the file is shorter, or the record holds another caller).
struct LeftCaller {
  ListedCaller caller;
  CallerMark mark;
  bool inUsers = false;
};

struct ListingMarks {
  HistoryState state = HistoryState::Unread;
  std::string previousRun;          // the run compared with, ISO 8601; compared only
  std::vector<CallerMark> callers;  // one per listed caller, in the listing's order
  std::vector<LeftCaller> left;     // in record order
};

// The mark column of a bulletin's detail line: "NEW", or the date text of
// the first run listing the caller ("12-20-2026"); blank unless compared.
inline constexpr std::string_view markColumnHeader = "SINCE";
std::string markColumnText(const ListingMarks& marks, const CallerMark& mark);

// "12-20-2026, 05:30:00" of an ISO 8601 date and time; the text as it is
// when it is not one.
std::string historyDateText(const std::string& isoDateTime);

// The lines that follow the count line in a bulletin and in the quiet plain
// text: what the history says, then under their own heading the callers who
// left the list, each by the detail line the earlier run printed and
// "GONE" where they are gone from USERS. The quiet text, whose detail lines
// have no mark column, gets before them a line per listed caller with the
// mark and the number of runs, and the names as stored (its writer shows
// them as the screen does); a bulletin gets the names as a display file
// shows them (caller_name.h).
enum class HistoryLinesFor { Bulletin, QuietText };
std::vector<std::string> historyLines(const ReportListing& listing, const ListingMarks& marks,
                                      HistoryLinesFor form);

}  // namespace quotaman
