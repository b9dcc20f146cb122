#include "terminal/posix_system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quotaman {
namespace {

// Sets TZ for the scope and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(SystemClock, GivesTheTimeOfDayInTheLocalZone) {
  // POSIX zone strings need no zone files: "QMT-5:30" is 5 h 30 min east of
  // UTC, "QMT+7" 7 h west.
  struct Case {
    const char* name;
    const char* zone;
    long offsetSeconds;
  };
  const Case cases[] = {
      {"UTC", "UTC0", 0},
      {"east of Greenwich", "QMT-5:30", 5 * 3600 + 30 * 60},
      {"west of Greenwich", "QMT+7", -7 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTimeZone zone(c.zone);
    SystemClock clock;
    const std::time_t before = std::time(nullptr);
    std::tm local = clock.localTime();
    const std::time_t after = std::time(nullptr);
    // Read back as if it were UTC, the local time is ahead by the offset.
    const std::time_t asUtc = ::timegm(&local);
    EXPECT_GE(asUtc - c.offsetSeconds, before);
    EXPECT_LE(asUtc - c.offsetSeconds, after);
  }
}

// A fake second hand for the clock; a plain function, as the clock takes.
std::time_t fakeNow = 1'000'000'000;
std::time_t readFakeNow() {
  return fakeNow;
}

TEST(SystemClock, LooksUpTheZoneAtMostOnceASecond) {
  ScopedTimeZone zone("UTC0");
  SystemClock clock(readFakeNow);
  fakeNow = 1'000'000'000;
  const std::time_t first = fakeNow;
  std::tm local = clock.localTime();
  EXPECT_EQ(::timegm(&local), first) << "UTC at the first reading";

  // The zone changes, as a sysop's TZ or /etc/localtime might.
  ::setenv("TZ", "QMT-5:30", 1);
  local = clock.localTime();
  EXPECT_EQ(::timegm(&local), first) << "within the same second the zone is not looked up again";

  fakeNow += 1;
  local = clock.localTime();
  EXPECT_EQ(::timegm(&local), fakeNow + 5 * 3600 + 30 * 60) << "the next second sees the new zone";
}

}  // namespace
}  // namespace quotaman
