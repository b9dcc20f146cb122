// The JSON of the report that ran: parsed back, it names the report, its
// answers, its time with the local offset and its callers as printed.
#include "report_files/json_listing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report_files/listing_samples.h"

namespace quotaman::testing {
namespace {

using nlohmann::json;

// Each case runs an empty listing through jsonListing and parses the text, so the fields about the
// report are checked apart from any caller. The clock reads 14:07:09 in all the cases and only the
// offset changes: the time is written as local time, not converted to UTC.
TEST(JsonListing, ReportAnswersAndTime) {
  struct Case {
    const char* name;
    ReportKind kind;
    long offsetSeconds;
    std::string report;
    std::string title;
    std::string dateTime;
  };
  // The offset's sign belongs to hours and minutes together: -12600 seconds are three and a half
  // hours west, written -03:30 with no second minus sign. A kind is a floating-point number, and
  // 2.5 matches neither 2 nor 3 and falls to the violators report.
  const std::vector<Case> cases = {
      {"violators, an hour east", 1, 3600, "violators", "SEARCH FOR USERS BELOW  10 :1 RATIO",
       "1999-03-05T14:07:09+01:00"},
      {"LOW users at UTC", 2, 0, "low", "LOW USERS  who now meet required ratio",
       "1999-03-05T14:07:09+00:00"},
      {"NEW users three and a half hours west", 3, -12600, "new",
       "NEW USERS  who have upload a least 1 file", "1999-03-05T14:07:09-03:30"},
      {"kind 2.5 is the violators report", 2.5F, 19800, "violators",
       "SEARCH FOR USERS BELOW  10 :1 RATIO", "1999-03-05T14:07:09+05:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json report =
        json::parse(jsonListing(listingOf({}, c.kind), sampleTime(c.offsetSeconds)));
    EXPECT_EQ(report["report"], c.report);
    EXPECT_EQ(report["title"], c.title);
    EXPECT_EQ(report["dateTime"], c.dateTime);
    EXPECT_EQ(report["ratioLimit"], 10);
    // The comparison above would also accept 10.0, since the JSON library compares numbers by
    // value across types. Only this check holds a whole limit to being written as an integer.
    EXPECT_TRUE(report["ratioLimit"].is_number_integer());
    EXPECT_EQ(report["lowLevel"], 10);
    EXPECT_EQ(report["newLevel"], 20);
    EXPECT_EQ(report["recordsScanned"], 60);
    // With nobody listed the key is still there and holds an empty array, so a consumer can loop
    // over it without a special case.
    EXPECT_TRUE(report["callers"].is_array());
    EXPECT_TRUE(report["callers"].empty());
  }
}

TEST(JsonListing, FractionalAnswerAsTheProgramHoldsIt) {
  ReportListing listing = listingOf({});
  listing.ratioLimit = 3.3F;
  const json report = json::parse(jsonListing(listing, sampleTime()));
  // A float cannot hold 3.3 exactly, and widened to double it differs from the double 3.3. The
  // expected value therefore starts from the float as well.
  EXPECT_EQ(report["ratioLimit"].get<double>(), static_cast<double>(3.3F));
}

TEST(JsonListing, CallersAsPrinted) {
  // The second name ends in ten NULs, which must not reach the JSON, and its 31 downloads over 2
  // uploads are 15.5, listed as 15. The ratio -10 takes three characters and so overflows the
  // printed form just as 150 does.
  const ReportListing listing = listingOf({
      {3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}},
      {7, {std::string("\x82MILE \x07\xDB") + std::string(10, '\0'), 20, 1, 2, 31}},
      {21, {"WILBUR", 30, 5, 0, 150}},
      {22, {"NEGATIVE NED", 30, 5, 1, -10}},
      {23, {"=CMD|'/C CALC'!A0", 10, 1, 0, 45}},
  });
  const std::string text = jsonListing(listing, sampleTime());
  EXPECT_TRUE(text.ends_with("}\n"));
  const json callers = json::parse(text)["callers"];
  ASSERT_EQ(callers.size(), 5U);
  struct Expected {
    int recordNumber;
    std::string userName;
    std::string ratioPrinted;
    json userRatio;
  };
  const std::vector<Expected> expected = {
      {3, "MAGDA FIZZLEWICK", "45", 45},
      {7, "éMILE •█", "15", 15},
      {21, "WILBUR", "%150 ", 150},
      {22, "NEGATIVE NED", "%-10 ", -10},
      // Exact: no spreadsheet reads the JSON.
      {23, "=CMD|'/C CALC'!A0", "45", 45},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const ListedCaller& caller = listing.callers[i];
    EXPECT_EQ(callers[i]["recordNumber"], expected[i].recordNumber);
    EXPECT_EQ(callers[i]["userName"], expected[i].userName);
    EXPECT_EQ(callers[i]["securityLevel"], caller.securityLevel);
    EXPECT_EQ(callers[i]["uploads"], caller.uploads);
    EXPECT_EQ(callers[i]["downloads"], caller.downloads);
    EXPECT_EQ(callers[i]["ratioPrinted"], expected[i].ratioPrinted);
    EXPECT_EQ(callers[i]["userRatio"], expected[i].userRatio);
    // As with the limit, equality alone would let 45.0 pass for 45.
    EXPECT_TRUE(callers[i]["userRatio"].is_number_integer());
    EXPECT_EQ(callers[i]["timesOn"], caller.timesOn);
  }
  EXPECT_EQ(callers[1]["timesOn"], 1);
  // The key is looked for with contains, because operator[] on a parsed value that is not const
  // would add the missing key as null.
  EXPECT_FALSE(json::parse(text).contains("callersExempted"));
}

TEST(JsonListing, ExemptCount) {
  ReportListing listing = listingOf({{3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}}});
  // A count of zero is still written. The key depends on whether the count was set, not on its
  // value, and the callers' test above covers the unset case.
  listing.callersExempted = 0;
  EXPECT_EQ(json::parse(jsonListing(listing, sampleTime()))["callersExempted"], 0);
  listing.callersExempted = 3;
  EXPECT_EQ(json::parse(jsonListing(listing, sampleTime()))["callersExempted"], 3);
}

}  // namespace
}  // namespace quotaman::testing
