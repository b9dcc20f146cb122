// The clock's reading as the program writes it: the date and time texts of
// the report headers, and the date and time with the local offset for the
// files that scripts read.
#pragma once

#include <ctime>
#include <string>

namespace quotaman {

// "03-05-1999": month, day, four-digit year.
std::string dateTextOf(const std::tm& local);
// "14:07:09": hour 00 to 23, minute, second.
std::string timeTextOf(const std::tm& local);
// "1999-03-05T14:07:09+01:00": ISO 8601, the local time with its offset
// from UTC (tm_gmtoff).
std::string isoDateTimeOf(const std::tm& local);

}  // namespace quotaman
