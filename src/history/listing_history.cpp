/*
 * Compares a listing with the run kept before it and gives each caller the time first listed and a
 * count of runs. A caller is the same only when record number and stored name both match. Callers
 * who left the list are rebuilt as full rows from their kept fields, and the scanned names tell
 * whether their records still hold them.
 */
#include "history/listing_history.h"

#include <algorithm>
#include <utility>

#include "records/record_scanner.h"
#include "report_files/json_listing.h"

namespace quotaman {

RunKey runKeyOf(const std::string& board, const ReportListing& listing) {
  return {board, reportWord(reportNameOf(listing.reportKind)),
          static_cast<double>(listing.ratioLimit), static_cast<double>(listing.lowLevel),
          static_cast<double>(listing.newLevel)};
}

ListedCaller listedCallerOf(int recordNumber, std::string_view nameBytes,
                            const UserFields& fields) {
  UserRecord record(encodeUserRecord(fields));
  // The name exactly as it was stored, NULs and all, not as padded here.
  std::fill_n(record.bytes().begin() + userNameOffset, userNameLength, std::uint8_t{' '});
  // The field was blanked first, so a shorter name ends in blanks; a longer one is cut to the
  // field.
  std::copy_n(nameBytes.begin(), std::min(nameBytes.size(), userNameLength),
              record.bytes().begin() + userNameOffset);
  return listCaller(static_cast<float>(recordNumber), record, computeUserRatio(record));
}

void ScannedNames::add(int recordNumber, std::string_view name) {
  // The scan reads the records in order from the first; a gap (which it
  // never leaves) would be blank names.
  if (recordNumber <= count_) {
    names_.replace(static_cast<std::size_t>(recordNumber - 1) * userNameLength, userNameLength,
                   std::string(name.substr(0, userNameLength)));
    return;
  }
  // Record n has the slot of userNameLength bytes at (n - 1) * userNameLength. With count_ 4 and
  // record 5 this resize changes nothing, the name goes in at 4 * userNameLength, and the next
  // resize pads it to the slot's end.
  names_.resize(static_cast<std::size_t>(recordNumber - 1) * userNameLength, ' ');
  names_ += name.substr(0, userNameLength);
  names_.resize(static_cast<std::size_t>(recordNumber) * userNameLength, ' ');
  count_ = recordNumber;
}

std::optional<std::string_view> ScannedNames::at(int recordNumber) const {
  if (recordNumber < 1 || recordNumber > count_) {
    return std::nullopt;
  }
  // The view points into names_, so it holds only until the next add.
  return std::string_view(names_).substr(
      static_cast<std::size_t>(recordNumber - 1) * userNameLength, userNameLength);
}

bool sameCaller(const ListedCaller& a, const ListedCaller& b) {
  return a.recordNumber == b.recordNumber && a.userName == b.userName;
}

ListingMarks compareWithPrevious(const std::optional<KeptRun>& previous,
                                 const ReportListing& listing, const ScannedNames& names,
                                 const std::string& dateTime) {
  ListingMarks marks;
  marks.state = previous ? HistoryState::Compared : HistoryState::FirstRun;
  marks.callers.reserve(listing.callers.size());
  if (!previous) {
    marks.callers.assign(listing.callers.size(), CallerMark{dateTime, 1, false});
    return marks;
  }
  marks.previousRun = previous->dateTime;
  // Both lists in record order, walked side by side: a caller of the
  // earlier list passed by is one who left.
  std::vector<const KeptCaller*> earlier;
  earlier.reserve(previous->callers.size());
  for (const KeptCaller& kept : previous->callers) {
    earlier.push_back(&kept);
  }
  // Only the earlier list is sorted here; the walk relies on listing.callers already rising by
  // record number. Earlier 2, 5, 9 against 5, 7: 2 leaves, 5 goes on if its name is the same, 7 is
  // new, and 9 leaves in the last loop.
  std::stable_sort(earlier.begin(), earlier.end(),
                   [](const auto* a, const auto* b) { return a->recordNumber < b->recordNumber; });
  // The last value is true when the record still holds the same name, though the caller is no
  // longer listed; a number past the scan gives false.
  const auto leave = [&](const KeptCaller& kept) {
    const std::optional<std::string_view> now = names.at(kept.recordNumber);
    marks.left.push_back({listedCallerOf(kept.recordNumber, kept.userName, kept.fields), kept.mark,
                          now && *now == kept.userName});
  };
  std::size_t next = 0;
  for (const ListedCaller& caller : listing.callers) {
    while (next < earlier.size() && earlier[next]->recordNumber < caller.recordNumber) {
      leave(*earlier[next++]);
    }
    if (next < earlier.size() && earlier[next]->recordNumber == caller.recordNumber) {
      const KeptCaller& kept = *earlier[next++];
      if (kept.userName == caller.userName) {
        marks.callers.push_back({kept.mark.firstListed, kept.mark.runsListed + 1, false});
        continue;
      }
      // The record holds another caller now.
      leave(kept);
    }
    marks.callers.push_back({dateTime, 1, true});
  }
  while (next < earlier.size()) {
    leave(*earlier[next++]);
  }
  return marks;
}

}  // namespace quotaman
