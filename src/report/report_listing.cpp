/*
 * Turns selected records into the text items of a detail line and keeps the callers in compact
 * form for the files written beside the report. A record becomes a full ListedCaller through
 * listCaller; push_back then strips it down to its counts and a slice of one shared name string,
 * and operator[] rebuilds the caller from those. Both ways go through the same detailLineItems, so
 * the rebuilt text matches the first.
 */
#include "report/report_listing.h"

#include <algorithm>
#include <cassert>

#include "console/number_form.h"
#include "records/record_scanner.h"

namespace quotaman {

DetailLineItems detailLineItems(float recordNumber, const UserRecord& record, float userRatio) {
  return detailLineItems(recordNumber, record.userName(), record.uploads(), record.downloads(),
                         record.securityLevel(), userRatio, record.timesOn());
}

DetailLineItems detailLineItems(float recordNumber, std::string_view userName, int uploads,
                                int downloads, int securityLevel, float userRatio, int timesOn) {
  // The positions are relied on elsewhere: ratioItem is 9, and the bulletin picks the name at 2
  // and the other numbers at 0, 3, 5, 7 and 11. With a 25-byte name and no overflowing field the
  // line is 67 columns long.
  return {
      formattedField(4, recordNumber),
      "  ",
      std::string(userName),
      formattedField(4, static_cast<float>(uploads)),
      "    ",
      formattedField(4, static_cast<float>(downloads)),
      "    ",
      formattedField(4, static_cast<float>(securityLevel)),
      "    ",
      formattedField(2, userRatio),
      ":1    ",
      formattedField(4, static_cast<float>(timesOn)),
  };
}

std::optional<float> ListedCaller::printedRatio() const {
  // The overflow form, and only it, starts with a percent sign.
  if (ratioText.starts_with('%')) {
    // A ratio of 150 does not fit two digits and prints as "%150 ", so there is no value here
    // although userRatio still holds 150.
    return std::nullopt;
  }
  return userRatio;
}

std::string ListedCaller::detailText() const {
  std::string text;
  for (const std::string& item : items) {
    text += item;
  }
  return text;
}

ListedCaller listCaller(float recordNumber, const UserRecord& record, float userRatio) {
  ListedCaller caller;
  caller.recordNumber = static_cast<int>(recordNumber);
  caller.userName = std::string(record.userName());
  caller.securityLevel = record.securityLevel();
  caller.uploads = record.uploads();
  caller.downloads = record.downloads();
  caller.timesOn = record.timesOn();
  caller.userRatio = userRatio;
  caller.items = detailLineItems(recordNumber, record, userRatio);
  caller.ratioText = caller.items[ratioItem];
  return caller;
}

void ListedCallers::reserve(std::size_t count) {
  callers_.reserve(count);
  // An upper bound, since push_back drops the blanks that end each name.
  names_.reserve(count * userNameLength);
}

void ListedCallers::push_back(const ListedCaller& caller) {
  assert(caller.userRatio == userRatioOf(caller.uploads, caller.downloads) &&
         "a listed caller's ratio is the one its counts give");
  assert(caller.recordNumber >= 0 && caller.recordNumber <= 0xFFFF);
  std::string_view name = std::string_view(caller.userName).substr(0, userNameLength);
  // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an
  // empty name.
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  Kept kept{};
  // Taken before the name is appended, so it marks where this name begins.
  kept.nameStart = static_cast<std::uint32_t>(names_.size());
  kept.recordNumber = static_cast<std::uint16_t>(caller.recordNumber);
  kept.uploads = static_cast<std::int16_t>(caller.uploads);
  kept.downloads = static_cast<std::int16_t>(caller.downloads);
  kept.timesOn = static_cast<std::int16_t>(caller.timesOn);
  kept.securityLevel = static_cast<std::uint8_t>(caller.securityLevel);
  kept.nameLength = static_cast<std::uint8_t>(name.size());
  names_ += name;
  callers_.push_back(kept);
}

ListedCaller ListedCallers::operator[](std::size_t index) const {
  const Kept& kept = callers_[index];
  ListedCaller caller;
  caller.recordNumber = kept.recordNumber;
  caller.userName.assign(names_, kept.nameStart, kept.nameLength);
  // Puts back the blanks push_back dropped; without them the columns after the name would shift
  // left.
  caller.userName.resize(userNameLength, ' ');
  caller.securityLevel = kept.securityLevel;
  caller.uploads = kept.uploads;
  caller.downloads = kept.downloads;
  caller.timesOn = kept.timesOn;
  caller.userRatio = userRatioOf(kept.uploads, kept.downloads);
  caller.items =
      detailLineItems(static_cast<float>(kept.recordNumber), caller.userName, caller.uploads,
                      caller.downloads, caller.securityLevel, caller.userRatio, caller.timesOn);
  caller.ratioText = caller.items[ratioItem];
  return caller;
}

float ListedCallers::userRatio(std::size_t index) const {
  // Works from the counts alone, so a sort can compare callers without building their strings.
  return userRatioOf(callers_[index].uploads, callers_[index].downloads);
}

std::string reportMenuWords(ReportName name, float ratioLimit) {
  switch (name) {
    case ReportName::LowUsers:
      return lowUsersMenuWords;
    case ReportName::NewUsers:
      return newUsersMenuWords;
    case ReportName::Violators:
      break;
  }
  // Reached by the break above; only these words use the ratio limit.
  return violatorsMenuLead + numberForm(ratioLimit) + violatorsMenuTail;
}

}  // namespace quotaman
