// The number typed at the report menu names one of the three reports: 2 and
// 3 exactly, every other number the violators report.
#include "console/report_kind.h"

#include <gtest/gtest.h>

#include <vector>

namespace quotaman::testing {
namespace {

TEST(ReportKind, ReportNamesByTheScansRule) {
  struct Case {
    const char* name;
    ReportKind kind;
    ReportName expected;
  };
  const std::vector<Case> cases = {
      {"1", 1, ReportName::Violators},      {"2", 2, ReportName::LowUsers},
      {"3", 3, ReportName::NewUsers},       {"0", 0, ReportName::Violators},
      {"2.5", 2.5F, ReportName::Violators}, {"-3", -3, ReportName::Violators},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reportNameOf(c.kind), c.expected);
  }
}

}  // namespace
}  // namespace quotaman::testing
