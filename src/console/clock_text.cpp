#include "console/clock_text.h"

#include <cstdio>
#include <cstdlib>

namespace quotaman {

// The buffers are larger than any text can be, so that even a field out of
// its range (a year of 100000) is written whole rather than cut.
std::string dateTextOf(const std::tm& local) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string timeTextOf(const std::tm& local) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string isoDateTimeOf(const std::tm& local) {
  const long offsetMinutes = local.tm_gmtoff / 60;
  const long offsetMagnitude = std::labs(offsetMinutes);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMinutes < 0 ? '-' : '+', offsetMagnitude / 60,
                offsetMagnitude % 60);
  return text;
}

}  // namespace quotaman
