// The machine's clock in local time, for the date and time of the report.
// Adapter of Clock: time(2), tzset and localtime_r.
#pragma once

#include <ctime>

#include "console/devices.h"

namespace quotaman {

class SystemClock : public Clock {
 public:
  using SecondsSource = std::time_t (*)();

  // `now` gives the seconds since the epoch; time(2) unless a test says.
  explicit SystemClock(SecondsSource now = [] { return std::time(nullptr); });

  // The local time zone is the one in force (TZ or the system's setting),
  // looked up again whenever the second has changed since it was last
  // read: a change of zone while the program runs counts within a second.
  std::tm localTime() override;

 private:
  SecondsSource now_;
  std::time_t zoneReadAt_ = -1;
  bool zoneRead_ = false;
};

}  // namespace quotaman
