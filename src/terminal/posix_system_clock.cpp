#include "terminal/posix_system_clock.h"

namespace quotaman {

SystemClock::SystemClock(SecondsSource now) : now_(now) {}

std::tm SystemClock::localTime() {
  const std::time_t now = now_();
  // localtime_r need not look at TZ again, so tzset makes a change of zone
  // count; but without TZ it reads the zone file (a stat of /etc/localtime
  // at least) every time, and a report reads the clock twice per page.
  if (!zoneRead_ || now != zoneReadAt_) {
    tzset();
    zoneRead_ = true;
    zoneReadAt_ = now;
  }
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace quotaman
