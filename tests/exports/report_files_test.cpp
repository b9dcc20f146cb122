// The files of a run, made when the scan ends: each in its own form, all
// dated by the clock, a failing one said in its own line without keeping
// the others from being written.
#include "exports/report_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "exports/csv_listing.h"
#include "exports/listing_samples.h"
#include "support/fake_devices.h"

namespace quotaman::testing {
namespace {

TEST(ReportFiles, EachFileInItsFormAndFailuresInTheirOwnLines) {
  const std::vector<ReportFileRequest> requests = {
      {ReportFileKind::Bulletin, "BLT1", BulletinFormat::PcBoard, BulletinOrder::Report},
      {ReportFileKind::Csv, "full/callers.csv"},
      {ReportFileKind::Json, "-"},
      {ReportFileKind::Bulletin, "RATIOS.ANS", BulletinFormat::Ansi, BulletinOrder::Ratio},
  };
  std::vector<std::pair<std::string, std::string>> written;
  FixedClock clock;
  clock.set(2001, 7, 4, 9, 30, 0);
  ReportFiles files(
      requests, clock,
      [&](const ReportFileRequest& request, std::string_view bytes) -> std::optional<std::string> {
        if (request.path.starts_with("full/")) return "No space left on device";
        written.emplace_back(request.path, std::string(bytes));
        return std::nullopt;
      });
  const ReportListing listing = listingOf(
      {{3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}}, {9, {"HORATIO PLINKETT", 30, 91, 15, 150}}});
  files.scanEnded(listing);

  EXPECT_EQ(files.failures(),
            (std::vector<std::string>{"csv 'full/callers.csv': No space left on device"}));
  ASSERT_EQ(written.size(), 3U);
  const std::tm when = clock.localTime();
  EXPECT_EQ(written[0].first, "BLT1");
  EXPECT_EQ(written[0].second, bulletinBytes(bulletinLines(listing, when, BulletinOrder::Report),
                                             BulletinFormat::PcBoard));
  EXPECT_NE(written[0].second.find("AS OF 07-04-2001, 09:30:00"), std::string::npos);
  EXPECT_EQ(written[1].first, "-");
  EXPECT_EQ(nlohmann::json::parse(written[1].second)["dateTime"].get<std::string>().substr(0, 19),
            "2001-07-04T09:30:00");
  EXPECT_EQ(written[2].second, bulletinBytes(bulletinLines(listing, when, BulletinOrder::Ratio),
                                             BulletinFormat::Ansi));
}

TEST(ReportFiles, Names) {
  // The request is made in the loop: GCC 12 at -O3 warns falsely
  // (-Wmaybe-uninitialized) on a table of requests built in place.
  struct Case {
    const char* name;
    ReportFileKind kind;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"bulletin", ReportFileKind::Bulletin, "BLT1", "bulletin 'BLT1'"},
      {"csv", ReportFileKind::Csv, "out/c.csv", "csv 'out/c.csv'"},
      {"json to standard output", ReportFileKind::Json, "-", "json standard output"},
      {"a name that would clear the screen", ReportFileKind::Csv, "c\x1b[2J\n.csv",
       "csv 'c'$'\\033''[2J'$'\\n''.csv'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFileRequest request;
    request.kind = c.kind;
    request.path = c.path;
    EXPECT_EQ(reportFileName(request), c.expected);
  }
}

}  // namespace
}  // namespace quotaman::testing
