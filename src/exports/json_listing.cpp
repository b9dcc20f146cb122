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
  std::string text;
  writeJsonListing(listing, when, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

namespace {

// The document's indent, and the depth of a caller's object in it: inside
// the report's object, inside its "callers" array.
constexpr int indent = 2;
constexpr std::string_view callerDepth = "    ";

nlohmann::ordered_json callerObject(const ListedCaller& caller) {
  return {
      {"recordNumber", caller.recordNumber},
      {"userName", callerNameUtf8(caller.userName)},
      {"securityLevel", caller.securityLevel},
      {"uploads", caller.uploads},
      {"downloads", caller.downloads},
      {"ratioPrinted", caller.ratioText},
      {"userRatio", static_cast<int>(caller.userRatio)},
      {"timesOn", caller.timesOn},
  };
}

}  // namespace

bool writeJsonListing(const ReportListing& listing, const std::tm& when, const ByteSink& sink) {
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
  report["callers"] = nlohmann::ordered_json::array();
  // The report with an empty array ends in "[]" and the object's close;
  // the callers go between the brackets, each on its own lines.
  const std::string frame = report.dump(indent);
  const std::size_t brackets = frame.rfind("[]");
  ByteStream out(sink);
  if (listing.callers.empty()) {
    out << frame << "\n";
    return out.flush();
  }
  out << std::string_view(frame).substr(0, brackets + 1);
  bool first = true;
  for (const ListedCaller& caller : listing.callers) {
    out << (first ? "\n" : ",\n") << callerDepth;
    first = false;
    const std::string object = callerObject(caller).dump(indent);
    // Its lines one level deeper: a line end in the text is always the
    // document's own, since a line end inside a string is written \n.
    std::size_t start = 0;
    for (std::size_t end = object.find('\n'); end != std::string::npos;
         end = object.find('\n', start)) {
      out << std::string_view(object).substr(start, end + 1 - start) << callerDepth;
      start = end + 1;
    }
    out << std::string_view(object).substr(start);
  }
  out << "\n"
      << std::string_view(callerDepth).substr(indent) << "]"
      << std::string_view(frame).substr(brackets + 2) << "\n";
  return out.flush();
}

}  // namespace quotaman
