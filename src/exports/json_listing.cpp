#include "exports/json_listing.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "console/clock_text.h"
#include "exports/caller_name.h"

namespace quotaman {

namespace {

// A whole answer as a whole JSON number (10, not 10.0); any other as the
// exact value of the single-precision number the program holds.
nlohmann::ordered_json answerValue(float value) {
  const auto whole = static_cast<double>(static_cast<long long>(value));
  if (std::abs(value) < 1e15F && whole == static_cast<double>(value)) {
    return static_cast<long long>(value);
  }
  return static_cast<double>(value);
}

}  // namespace

std::string reportWord(ReportName name) {
  switch (name) {
    case ReportName::LowUsers:
      return "low";
    case ReportName::NewUsers:
      return "new";
    case ReportName::Violators:
      break;
  }
  return "violators";
}

std::string jsonListing(const ReportListing& listing, const std::tm& when) {
  nlohmann::ordered_json callers = nlohmann::ordered_json::array();
  for (const ListedCaller& caller : listing.callers) {
    callers.push_back({
        {"recordNumber", caller.recordNumber},
        {"userName", callerNameUtf8(caller.userName)},
        {"securityLevel", caller.securityLevel},
        {"uploads", caller.uploads},
        {"downloads", caller.downloads},
        {"ratioPrinted", caller.ratioText},
        {"userRatio", static_cast<int>(caller.userRatio)},
        {"timesOn", caller.timesOn},
    });
  }
  const ReportName name = reportNameOf(listing.reportKind);
  // The answers as the program holds them, single-precision values: 3.3
  // reads 3.299999952316284 here as in the report's own number form.
  nlohmann::ordered_json report = {
      {"report", reportWord(name)},
      {"title", reportMenuWords(name, listing.ratioLimit)},
      {"ratioLimit", answerValue(listing.ratioLimit)},
      {"lowLevel", answerValue(listing.lowLevel)},
      {"newLevel", answerValue(listing.newLevel)},
      {"dateTime", isoDateTimeOf(when)},
      {"recordsScanned", listing.recordsScanned},
  };
  if (listing.exemptionAsked()) {
    report["callersExempted"] = listing.callersExempted;
  }
  report["callers"] = std::move(callers);
  return report.dump(2) + "\n";
}

}  // namespace quotaman
