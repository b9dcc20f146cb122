#include "clock/posix_system_clock.h"

namespace quotaman {

std::tm SystemClock::localTime() {
  const std::time_t now = std::time(nullptr);
  // localtime_r need not look at TZ again; tzset makes a change of zone
  // while the program runs count.
  tzset();
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace quotaman
