#include "report_files/json_listing.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "console/clock_text.h"
#include "report_files/caller_name.h"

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

// The history's fields of a caller: null where they are not known.
void addMark(nlohmann::ordered_json& object, const ListingMarks& marks, const CallerMark& mark) {
  const bool known = marks.state != HistoryState::Unread;
  object["firstListed"] = known ? nlohmann::ordered_json(mark.firstListed) : nullptr;
  object["runsListed"] = known ? nlohmann::ordered_json(mark.runsListed) : nullptr;
  object["new"] =
      marks.state == HistoryState::Compared ? nlohmann::ordered_json(mark.isNew) : nullptr;
}

std::string_view historyWord(HistoryState state) {
  switch (state) {
    case HistoryState::Compared:
      return "compared";
    case HistoryState::FirstRun:
      return "first run";
    case HistoryState::Unread:
      break;
  }
  return "unread";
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

std::string jsonListing(const ReportListing& listing, const std::tm& when,
                        const ListingMarks* marks) {
  std::string text;
  writeJsonListing(
      listing, when,
      [&text](std::string_view piece) {
        text += piece;
        return true;
      },
      marks);
  return text;
}

namespace {

// The document's indent, and the depth of a caller's object in it: inside
// the report's object, inside its "callers" array.
constexpr int indent = 2;
constexpr std::string_view callerDepth = "    ";

}  // namespace

bool writeJsonListing(const ReportListing& listing, const std::tm& when, const ByteSink& sink,
                      const ListingMarks* marks) {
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
  if (marks != nullptr) {
    nlohmann::ordered_json left = nlohmann::ordered_json::array();
    for (const LeftCaller& caller : marks->left) {
      left.push_back(callerObject(caller.caller));
      addMark(left.back(), *marks, caller.mark);
      left.back()["inUsers"] = caller.inUsers;
    }
    report["history"] = historyWord(marks->state);
    report["comparedWith"] = marks->state == HistoryState::Compared
                                 ? nlohmann::ordered_json(marks->previousRun)
                                 : nullptr;
    report["left"] = std::move(left);
  }
  // The report with an empty array of callers ends that array in "[]"; the
  // callers go between its brackets, each on its own lines.
  const std::string frame = report.dump(indent);
  constexpr std::string_view callersKey = "\"callers\": ";
  const std::size_t brackets = frame.find(callersKey) + callersKey.size();
  ByteStream out(sink);
  if (listing.callers.empty()) {
    out << frame << "\n";
    return out.flush();
  }
  out << std::string_view(frame).substr(0, brackets + 1);
  bool first = true;
  std::size_t index = 0;
  for (const ListedCaller& caller : listing.callers) {
    out << (first ? "\n" : ",\n") << callerDepth;
    first = false;
    nlohmann::ordered_json object = callerObject(caller);
    if (marks != nullptr) {
      addMark(object, *marks, index < marks->callers.size() ? marks->callers[index] : CallerMark{});
    }
    ++index;
    const std::string text = object.dump(indent);
    // Its lines one level deeper: a line end in the text is always the
    // document's own, since a line end inside a string is written \n.
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
      out << std::string_view(text).substr(start, end + 1 - start) << callerDepth;
      start = end + 1;
    }
    out << std::string_view(text).substr(start);
  }
  out << "\n"
      << std::string_view(callerDepth).substr(indent) << "]"
      << std::string_view(frame).substr(brackets + 2) << "\n";
  return out.flush();
}

}  // namespace quotaman
