// The files of a run, made when the scan ends: each in its own form, all
// dated by the clock, a failing one said in its own line without keeping
// the others from being written.
#include "report_files/report_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report_files/bulletin_page.h"
#include "report_files/csv_listing.h"
#include "report_files/json_listing.h"
#include "report_files/listing_samples.h"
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
      [&](const ReportFileRequest& request, const FileBytes& bytes) -> std::optional<std::string> {
        if (request.path.starts_with("full/")) return "No space left on device";
        std::string all;
        EXPECT_TRUE(bytes([&all](std::string_view piece) {
          EXPECT_LE(piece.size(), 2 * ByteStream::pieceBytes) << "a piece of the file at a time";
          all += piece;
          return true;
        }));
        written.emplace_back(request.path, all);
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

namespace quotaman {
namespace {

// Every file is made a piece at a time, whatever its size: the pieces are
// the file's bytes in order, none larger than a few kilobytes, and a sink
// that stops taking them (a full disk) is given no more and the file is
// reported unwritten.
TEST(ReportFileBytes, EveryFileIsMadeAPieceAtATime) {
  std::vector<std::pair<int, UserFields>> callers;
  for (int i = 1; i <= 3000; ++i) {
    callers.push_back({i,
                       {"CALLER \"" + std::to_string(i) + "\", @X1F", 10 + i % 3 * 10, i % 700,
                        i % 5, i % 97 * 3}});
  }
  const ReportListing big = testing::listingOf(callers);
  const ReportListing none = testing::listingOf({});
  const ReportFileRequest requests[] = {
      {ReportFileKind::Csv, "callers.csv"},
      {ReportFileKind::Json, "callers.json"},
      {ReportFileKind::Bulletin, "BLT1", BulletinFormat::PcBoard, BulletinOrder::Report},
      {ReportFileKind::Bulletin, "blt.ans", BulletinFormat::Ansi, BulletinOrder::Ratio},
      {ReportFileKind::Bulletin, "blt.txt", BulletinFormat::Plain, BulletinOrder::Ratio},
      {ReportFileKind::Bulletin, "blt.html", BulletinFormat::Html, BulletinOrder::Ratio},
  };
  const std::tm when = testing::sampleTime();
  for (const ReportFileRequest& request : requests) {
    for (const ReportListing* listing : {&big, &none}) {
      SCOPED_TRACE(reportFileName(request) + (listing == &none ? ", no callers" : ""));
      std::string all;
      int pieces = 0;
      EXPECT_TRUE(writeReportFileBytes(request, *listing, when, [&](std::string_view piece) {
        EXPECT_LE(piece.size(), 2 * ByteStream::pieceBytes);
        EXPECT_FALSE(piece.empty());
        all += piece;
        ++pieces;
        return true;
      }));
      EXPECT_EQ(all, reportFileBytes(request, *listing, when));
      if (listing == &big) {
        EXPECT_GT(all.size(), 8 * ByteStream::pieceBytes);
        EXPECT_GE(static_cast<std::size_t>(pieces), all.size() / (2 * ByteStream::pieceBytes));
        int calls = 0;
        EXPECT_FALSE(writeReportFileBytes(request, *listing, when,
                                          [&](std::string_view) { return ++calls < 2; }));
        EXPECT_EQ(calls, 2) << "pieces given after the sink stopped taking them";
      }
    }
  }
}

// The web page made line by line is the page of the whole list of lines,
// the sysop's header and footer in their places, in either order, with
// callers and without.
TEST(ReportFileBytes, TheWebPageIsThePageOfAllItsLines) {
  std::vector<std::pair<int, UserFields>> callers;
  for (int i = 1; i <= 400; ++i) {
    callers.push_back(
        {i, {"A<B> & \"C\" \xdb" + std::to_string(i), 10 + i % 2 * 20, i % 90, i % 7, i}});
  }
  const ReportListing some = testing::listingOf(callers);
  const ReportListing none = testing::listingOf({});
  const std::tm when = testing::sampleTime();
  BulletinDress dress;
  dress.header = "<h1>Top callers</h1>\n";
  dress.footer = "<p>Fictional Board</p>\n";
  for (const BulletinOrder order : {BulletinOrder::Report, BulletinOrder::Ratio}) {
    for (const ReportListing* listing : {&some, &none}) {
      for (const BulletinDress& dressed : {BulletinDress{}, dress}) {
        SCOPED_TRACE(std::string(order == BulletinOrder::Ratio ? "ratio order" : "report order") +
                     (listing == &none ? ", no callers" : "") +
                     (dressed.header.empty() ? "" : ", header and footer"));
        const ReportFileRequest request{ReportFileKind::Bulletin, "blt.html", BulletinFormat::Html,
                                        order};
        std::string streamed;
        EXPECT_TRUE(
            writeReportFileBytes(request, *listing, when, dressed, [&](std::string_view piece) {
              streamed += piece;
              return true;
            }));
        EXPECT_EQ(streamed, bulletinPage(bulletinLines(*listing, when, order, dressed.shape),
                                         dressed.header, dressed.footer));
      }
    }
  }
}

// The JSON made caller by caller is byte for byte the whole document as
// nlohmann-json writes it with an indent of 2.
TEST(ReportFileBytes, TheJsonIsTheWholeDocumentsDump) {
  for (const int count : {0, 1, 2, 300}) {
    SCOPED_TRACE(std::to_string(count) + " callers");
    std::vector<std::pair<int, UserFields>> callers;
    for (int i = 1; i <= count; ++i) {
      callers.push_back(
          {i * 3,
           {"N\\AME \"" + std::to_string(i) + "\"\t\x01", 10, i, i % 4, i % 4 == 0 ? 150 * i : i}});
    }
    const ReportListing listing = testing::listingOf(callers);
    nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(jsonListing(listing, testing::sampleTime()));
    EXPECT_EQ(document["callers"].size(), static_cast<std::size_t>(count));
    EXPECT_EQ(jsonListing(listing, testing::sampleTime()), document.dump(2) + "\n");
  }
}

}  // namespace
}  // namespace quotaman
