#include "console/clock_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quotaman {

namespace {

// A field of the clock in its place: two digits, or the year's four.
bool inRange(int value, int limit) {
  return value >= 0 && value < limit;
}

void putDigits(std::string& text, std::size_t end, int value, int count) {
  for (int i = 0; i < count; ++i) {
    text[end - 1 - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

// A date and a time in their ranges are written digit by digit, as every
// header of the report shows them; any other field (a year of 100000, a
// negative one) takes printf's form.
// The buffers are larger than any text can be, so that even a field out of
// its range is written whole rather than cut.
std::string dateTextOf(const std::tm& local) {
  if (inRange(local.tm_mon + 1, 100) && inRange(local.tm_mday, 100) &&
      inRange(local.tm_year + 1900, 10000)) {
    std::string text = "MM-DD-YYYY";
    putDigits(text, 2, local.tm_mon + 1, 2);
    putDigits(text, 5, local.tm_mday, 2);
    putDigits(text, 10, local.tm_year + 1900, 4);
    return text;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::string timeTextOf(const std::tm& local) {
  if (inRange(local.tm_hour, 100) && inRange(local.tm_min, 100) && inRange(local.tm_sec, 100)) {
    std::string text = "HH:MM:SS";
    putDigits(text, 2, local.tm_hour, 2);
    putDigits(text, 5, local.tm_min, 2);
    putDigits(text, 8, local.tm_sec, 2);
    return text;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string isoDateTimeOf(const std::tm& local) {
  const long offsetMinutes = local.tm_gmtoff / 60;
  const long offsetMagnitude = std::labs(offsetMinutes);
  if (inRange(local.tm_year + 1900, 10000) && inRange(local.tm_mon + 1, 100) &&
      inRange(local.tm_mday, 100) && inRange(local.tm_hour, 100) && inRange(local.tm_min, 100) &&
      inRange(local.tm_sec, 100) && offsetMagnitude < 100 * 60) {
    std::string text = "YYYY-MM-DDTHH:MM:SS+HH:MM";
    putDigits(text, 4, local.tm_year + 1900, 4);
    putDigits(text, 7, local.tm_mon + 1, 2);
    putDigits(text, 10, local.tm_mday, 2);
    putDigits(text, 13, local.tm_hour, 2);
    putDigits(text, 16, local.tm_min, 2);
    putDigits(text, 19, local.tm_sec, 2);
    text[19] = offsetMinutes < 0 ? '-' : '+';
    putDigits(text, 22, static_cast<int>(offsetMagnitude / 60), 2);
    putDigits(text, 25, static_cast<int>(offsetMagnitude % 60), 2);
    return text;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMinutes < 0 ? '-' : '+', offsetMagnitude / 60,
                offsetMagnitude % 60);
  return text;
}

}  // namespace quotaman
