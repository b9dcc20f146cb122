// The machine's clock in local time, for the date and time of the report.
// Adapter of Clock: time(2), tzset and localtime_r.
#pragma once

#include <ctime>

#include "console/devices.h"

namespace quotaman {

class SystemClock : public Clock {
 public:
  // The local time zone is the one in force when the call is made (TZ or
  // the system's setting).
  std::tm localTime() override;
};

}  // namespace quotaman
