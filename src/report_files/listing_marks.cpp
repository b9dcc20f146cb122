/*
 * Turns the comparison with an earlier run into text: the date forms, the mark beside a listed
 * caller, and the block of lines that tells what changed. The block opens by state, and just the
 * compared state goes on to a table of listed callers (quiet text alone) and to those who left.
 * One date splitter serves both date forms, and a text it does not take is passed through as it
 * came.
 */
#include "report_files/listing_marks.h"

#include "report/report_header.h"
#include "report_files/bulletin.h"
#include "report_files/caller_name.h"

namespace quotaman {

namespace {

// "2026-12-20T05:30:00+01:00" read as its fields; false for any other text.
struct IsoParts {
  std::string year, month, day, time;
};

// Tests just the length and four separators, not the digits or the colons, and drops what follows
// the seconds, such as the offset. The 19 characters asked for are what the last cut needs: 8 from
// position 11.
bool isoPartsOf(const std::string& iso, IsoParts& parts) {
  if (iso.size() < 19 || iso[4] != '-' || iso[7] != '-' || iso[10] != 'T') {
    return false;
  }
  parts = {iso.substr(0, 4), iso.substr(5, 2), iso.substr(8, 2), iso.substr(11, 8)};
  return true;
}

std::string trimmedEnd(std::string text) {
  const std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Never cuts: a text already wider than the column comes back whole and pushes what follows to the
// right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string shownName(const std::string& name, HistoryLinesFor form) {
  return form == HistoryLinesFor::Bulletin ? displayName(name) : name;
}

// The detail line the report printed, or in a bulletin as the bulletin
// shows its own lines (numbers in full where the report has its overflow
// form).
std::string shownDetailLine(const ListedCaller& caller, HistoryLinesFor form) {
  const std::vector<std::string> items =
      form == HistoryLinesFor::Bulletin
          ? bulletinDetailItems(caller)
          : std::vector<std::string>(caller.items.begin(), caller.items.end());
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += i == 2 ? shownName(items[i], form) : items[i];
  }
  return trimmedEnd(text);
}

}  // namespace

std::string historyDateText(const std::string& isoDateTime) {
  IsoParts parts;
  if (!isoPartsOf(isoDateTime, parts)) {
    return isoDateTime;
  }
  return parts.month + "-" + parts.day + "-" + parts.year + ", " + parts.time;
}

std::string markColumnText(const ListingMarks& marks, const CallerMark& mark) {
  if (marks.state != HistoryState::Compared) {
    return {};
  }
  if (mark.isNew) {
    return "NEW";
  }
  // Eight columns, the year in two digits, so that a detail line of the
  // usual width keeps its mark within the bulletin's 79 columns.
  IsoParts parts;
  if (!isoPartsOf(mark.firstListed, parts)) {
    return mark.firstListed;
  }
  // A first listing of 2026-12-20T05:30:00 gives 12-20-26.
  return parts.month + "-" + parts.day + "-" + parts.year.substr(parts.year.size() - 2);
}

std::vector<std::string> historyLines(const ReportListing& listing, const ListingMarks& marks,
                                      HistoryLinesFor form) {
  std::vector<std::string> lines{""};
  switch (marks.state) {
    case HistoryState::FirstRun:
      lines.push_back("HISTORY: the first run kept, nothing to compare with");
      return lines;
    case HistoryState::Unread:
      lines.push_back("HISTORY: could not be read, nothing is marked");
      return lines;
    case HistoryState::Compared:
      break;
  }
  lines.push_back("HISTORY: compared with the run of " + historyDateText(marks.previousRun));
  if (form == HistoryLinesFor::QuietText && !listing.callers.empty()) {
    lines.push_back("");
    // The record number's four columns and the name's 25, as on a detail line.
    lines.push_back(padded(" NO.  USER", 33) + padded("SINCE", 20) + "RUNS");
    // Marks belong to callers by position alone, so both lists must keep one order; the double
    // bound stops at the shorter.
    for (std::size_t i = 0; i < listing.callers.size() && i < marks.callers.size(); ++i) {
      const ListedCaller& caller = listing.callers[i];
      const CallerMark& mark = marks.callers[i];
      const std::string since = mark.isNew ? "NEW" : historyDateText(mark.firstListed);
      const std::string runs = std::to_string(mark.runsListed);
      // Run counts are set to the right in four columns: 7 gets three blanks, 12 gets two. The
      // test against 4 also keeps the unsigned subtraction from wrapping round to a huge width at
      // five digits.
      lines.push_back(caller.items[0] + "  " + shownName(caller.items[2], form) + "  " +
                      padded(since, 20) + std::string(runs.size() < 4 ? 4 - runs.size() : 0, ' ') +
                      runs);
    }
  }
  lines.push_back("");
  if (marks.left.empty()) {
    lines.push_back("LEFT THE LIST SINCE THAT RUN: nobody");
    return lines;
  }
  lines.push_back("LEFT THE LIST SINCE THAT RUN: " + std::to_string(marks.left.size()));
  lines.push_back(trimmedEnd(ReportHeader::columnHeaderText()));
  for (const LeftCaller& left : marks.left) {
    std::string line = shownDetailLine(left.caller, form);
    if (!left.inUsers) {
      // The line was trimmed before, so it is padded to 70 and the word lands in columns 72 to 75;
      // a longer line gets it one blank after its end.
      line = padded(line, 70) + " GONE";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace quotaman
