/*
 * Turns a selected record into the texts of its detail line, and into a ListedCaller that holds
 * the plain values beside those texts. DetailLine prints the items of detailLineItems and
 * listCaller stores the same ones, so both show a caller alike. The report's name and menu wording
 * are chosen here too.
 */
#include "report/report_listing.h"

#include "console/number_form.h"

namespace quotaman {

// The order matters beyond the printing: listCaller picks the ratio text by its position,
// ratioItem.
DetailLineItems detailLineItems(float recordNumber, const UserRecord& record, float userRatio) {
  return {
      formattedField(4, recordNumber),
      "  ",
      std::string(record.userName()),
      formattedField(4, static_cast<float>(record.uploads())),
      "    ",
      formattedField(4, static_cast<float>(record.downloads())),
      "    ",
      formattedField(4, static_cast<float>(record.securityLevel())),
      "    ",
      formattedField(2, userRatio),
      ":1    ",
      formattedField(4, static_cast<float>(record.timesOn())),
  };
}

std::optional<float> ListedCaller::printedRatio() const {
  // The overflow form, and only it, starts with a percent sign.
  if (ratioText.starts_with('%')) {
    // A ratio of 100 does not fit the two places, so no ratio counts as printed, though userRatio
    // still holds it.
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

ReportName reportNameOf(ReportKind kind) {
  if (kind == 2) {
    return ReportName::LowUsers;
  }
  if (kind == 3) {
    return ReportName::NewUsers;
  }
  // Every other kind counts as violators, the same fallback isSelected uses.
  return ReportName::Violators;
}

std::string reportMenuWords(ReportName name, float ratioLimit) {
  switch (name) {
    case ReportName::LowUsers:
      return "LOW USERS  who now meet required ratio";
    case ReportName::NewUsers:
      return "NEW USERS  who have upload a least 1 file";
    case ReportName::Violators:
      break;
  }
  return "SEARCH FOR USERS BELOW " + numberForm(ratioLimit) + ":1 RATIO";
}

}  // namespace quotaman
