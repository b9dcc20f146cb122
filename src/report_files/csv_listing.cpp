#include "report_files/csv_listing.h"

#include "console/number_form.h"
#include "report_files/byte_stream.h"
#include "report_files/caller_name.h"

namespace quotaman {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// A ratio is a whole number in -32768..32768, so its number form is exact.
std::string numberText(float value) {
  const std::string form = numberForm(value);
  const std::size_t first = form.find_first_not_of(' ');
  const std::size_t last = form.find_last_not_of(' ');
  return form.substr(first, last - first + 1);
}

}  // namespace

std::string csvField(std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) {
    return std::string(text);
  }
  std::string field = "\"";
  for (const char c : text) {
    field += c;
    if (c == '"') {
      field += '"';
    }
  }
  field += '"';
  return field;
}

std::string csvTextField(std::string_view text) {
  constexpr std::string_view formulaStarts = "=+-@\t\r";
  if (!text.empty() && formulaStarts.find(text.front()) != std::string_view::npos) {
    std::string guarded(1, '\'');
    guarded += text;
    return csvField(guarded);
  }
  return csvField(text);
}

namespace {

// The row's fields of a caller, without its line end.
std::string callerFields(const ListedCaller& caller) {
  std::string text;
  text += std::to_string(caller.recordNumber);
  text += ',';
  text += csvTextField(callerNameUtf8(caller.userName));
  text += ',';
  text += std::to_string(caller.securityLevel);
  text += ',';
  text += std::to_string(caller.uploads);
  text += ',';
  text += std::to_string(caller.downloads);
  text += ',';
  text += csvField(caller.ratioText);
  text += ',';
  text += numberText(caller.userRatio);
  text += ',';
  text += std::to_string(caller.timesOn);
  return text;
}

// The history's columns of a caller: firstListed, runsListed, new, left.
std::string markFields(const ListingMarks& marks, const CallerMark& mark, std::string_view left) {
  // Each piece appended: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal added before a string.
  std::string text = ",";
  if (marks.state == HistoryState::Unread) {
    text += ",,,";
    text += left;
    return text;
  }
  text += mark.firstListed;
  text += ',';
  text += std::to_string(mark.runsListed);
  text += ',';
  if (marks.state == HistoryState::Compared) {
    text += mark.isNew ? "true" : "false";
  }
  text += ",";
  text += left;
  return text;
}

}  // namespace

std::string csvListing(const ReportListing& listing, const ListingMarks* marks) {
  std::string text;
  writeCsvListing(
      listing,
      [&text](std::string_view piece) {
        text += piece;
        return true;
      },
      marks);
  return text;
}

bool writeCsvListing(const ReportListing& listing, const ByteSink& sink,
                     const ListingMarks* marks) {
  ByteStream out(sink);
  std::string text =
      "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,timesOn";
  // With exempt callers asked for, how many were left out, on every row: a
  // plain table has no place for one total.
  const bool exemption = listing.exemptionAsked();
  if (exemption) {
    text += ",callersExempted";
  }
  if (marks != nullptr) {
    text += ",firstListed,runsListed,new,left";
  }
  text += lineEnd;
  out << text;
  std::string exempted;
  if (exemption) {
    exempted += ',';
    exempted += std::to_string(listing.callersExempted);
  }
  std::size_t index = 0;
  for (const ListedCaller& caller : listing.callers) {
    text = callerFields(caller);
    text += exempted;
    if (marks != nullptr) {
      text += markFields(*marks,
                         index < marks->callers.size() ? marks->callers[index] : CallerMark{}, "");
    }
    text += lineEnd;
    out << text;
    ++index;
  }
  if (marks != nullptr) {
    for (const LeftCaller& left : marks->left) {
      text = callerFields(left.caller);
      text += exempted;
      text += markFields(*marks, left.mark, left.inUsers ? "in USERS" : "gone");
      text += lineEnd;
      out << text;
    }
  }
  return out.flush();
}

}  // namespace quotaman
