// The three reports and the number that picks one at the report menu: 2 is
// the LOW users report, 3 the NEW users report, any other value the report of
// ratio violators. The scan, the menu and the files beside the report all
// take the rule and the menu's words from here.
#pragma once

namespace quotaman {

// The number typed at the report menu, kept as typed.
using ReportKind = float;

inline constexpr ReportKind lowUsersReport = 2;
inline constexpr ReportKind newUsersReport = 3;

enum class ReportName { Violators, LowUsers, NewUsers };

constexpr ReportName reportNameOf(ReportKind kind) {
  if (kind == lowUsersReport) {
    return ReportName::LowUsers;
  }
  if (kind == newUsersReport) {
    return ReportName::NewUsers;
  }
  return ReportName::Violators;
}

// The menu's words for each report, without the number before them. The
// violators' words hold the ratio limit, in the number form, between the
// lead and the tail: "SEARCH FOR USERS BELOW  10 :1 RATIO".
inline constexpr const char* violatorsMenuLead = "SEARCH FOR USERS BELOW ";
inline constexpr const char* violatorsMenuTail = ":1 RATIO";
inline constexpr const char* lowUsersMenuWords = "LOW USERS  who now meet required ratio";
inline constexpr const char* newUsersMenuWords = "NEW USERS  who have upload a least 1 file";

// The page header's title of the LOW and NEW users reports; the violators
// report has none.
inline constexpr const char* lowUsersTitle = "    LOW USERS REPORT";
inline constexpr const char* newUsersTitle = "    NEW USERS REPORT";

}  // namespace quotaman
