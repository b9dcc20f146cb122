// The CSV of the selected callers: RFC 4180 fields, the header row, one row
// per caller in the report's order, and a reader that gets back exactly
// what the report printed.
#include "report_files/csv_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_files/listing_samples.h"

namespace quotaman::testing {
namespace {

// An RFC 4180 reader, small and strict: rows end in CR LF, quoted fields
// double their quotes. Fails the test on anything else.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  // Text gathers in field until a comma or CR, row holds the finished fields until the CR, and
  // rows the finished rows. quotedField stays true after a closing quote until the next separator,
  // so that a stray character behind the quote can be reported.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  std::size_t i = 0;
  bool quotedField = false;
  while (i < text.size()) {
    const char c = text[i];
    if (field.empty() && !quotedField && c == '"') {
      quotedField = true;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          // The checks in this reader record a failure and go on or return, since gtest's ASSERT
          // macros only work in functions that return void. A caller therefore may get a short
          // result and must check the row count before indexing.
          ADD_FAILURE() << "a quoted field does not end";
          return rows;
        }
        // A doubled quote stands for one and keeps the field open, a single one closes it. In
        // "DORA ""DH""" the last three quotes are read as one pair, adding a quote to the field,
        // and then the closing one.
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      continue;
    }
    // The field is pushed even when empty, so two commas in a row give an empty string and the
    // later columns keep their places.
    if (c == ',') {
      row.push_back(field);
      field.clear();
      quotedField = false;
      ++i;
    } else if (c == '\r') {
      // At the very end of the text substr returns just the CR, which fails the comparison without
      // reading past the end; the step of two then ends the loop.
      EXPECT_EQ(text.substr(i, 2), "\r\n") << "a row ends in CR LF";
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      quotedField = false;
      i += 2;
    } else {
      EXPECT_FALSE(quotedField) << "nothing may follow a quoted field's closing quote";
      EXPECT_NE(c, '\n') << "a bare LF";
      field += c;
      ++i;
    }
  }
  // A row is only stored at its CR, so whatever is left over here belongs to a last row that was
  // never ended.
  EXPECT_TRUE(row.empty() && field.empty()) << "the last row ends in CR LF";
  return rows;
}

TEST(CsvListing, Fields) {
  struct Case {
    const char* name;
    std::string text;
    std::string field;
  };
  // Blanks inside a text need no quotes, but one at either end does, as some readers trim unquoted
  // fields. The trailing case has the form of a printed ratio that overflows, which ends in a
  // blank.
  const std::vector<Case> cases = {
      {"plain", "DORA HEMLOCK", "DORA HEMLOCK"},
      {"empty", "", ""},
      {"comma", "HEMLOCK, DORA", "\"HEMLOCK, DORA\""},
      {"quote", "DORA \"DH\" HEMLOCK", "\"DORA \"\"DH\"\" HEMLOCK\""},
      {"leading blank", " 5", "\" 5\""},
      {"trailing blank", "%150 ", "\"%150 \""},
      {"line ends", "A\r\nB", "\"A\r\nB\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csvField(c.text), c.field);
  }
}

// A name a spreadsheet would read as a formula is text behind a quote; any
// other, a quote or a formula's sign inside it included, is as it is.
TEST(CsvListing, NamesThatWouldBeFormulas) {
  struct Case {
    const char* name;
    std::string text;
    std::string field;
  };
  // The apostrophe is part of the field's content, so it goes on before the CSV quoting and ends
  // up inside the double quotes. A tab needs the apostrophe alone, while a carriage return needs
  // both.
  const std::vector<Case> cases = {
      {"equals", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"a command", "=CMD|'/C CALC'!A0", "'=CMD|'/C CALC'!A0"},
      {"plus", "+1+2", "'+1+2"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\tTAB", "'\tTAB"},
      {"carriage return", "\rX", "\"'\rX\""},
      {"a sign inside", "DORA = HEMLOCK-SMITH", "DORA = HEMLOCK-SMITH"},
      {"a quote first", "'QUOTED", "'QUOTED"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csvTextField(c.text), c.field);
  }
  // The same rule seen through a whole listing: the name gets its apostrophe, the numbers beside
  // it stay bare.
  const ReportListing listing = listingOf({{7, {"@HANGUP@", 10, 1, 0, 45}}});
  EXPECT_EQ(
      csvListing(listing),
      "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,timesOn\r\n"
      "7,'@HANGUP@,10,0,45,45,45,1\r\n");
}

TEST(CsvListing, GoldenRows) {
  // Each sample is the record number, then name, level, times on, uploads and downloads. Times on
  // comes third here but last in the CSV, so the two orders must not be mixed up.
  const ReportListing listing = listingOf({
      {3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}},
      {9, {"HORATIO PLINKETT", 30, 91, 15, 150}},
      {21, {"WILBUR", 30, 5, 0, 150}},
  });
  // No uploads count as one: 45 downloads give 45, and 150 give 150. The printed form has room for
  // two characters, so 150 becomes the overflow form with its percent sign and blank, while
  // userRatio keeps the plain number.
  EXPECT_EQ(csvListing(listing),
            "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,"
            "timesOn\r\n"
            "3,MAGDA FIZZLEWICK,10,0,45,45,45,12\r\n"
            "9,HORATIO PLINKETT,30,15,150,10,10,91\r\n"
            "21,WILBUR,30,0,150,\"%150 \",150,5\r\n");
}

// With exempt callers asked for, their count is a last column on every row.
TEST(CsvListing, ExemptCountOnEveryRow) {
  ReportListing listing = listingOf({
      {3, {"MAGDA FIZZLEWICK", 10, 12, 0, 45}},
      {9, {"HORATIO PLINKETT", 30, 91, 15, 150}},
  });
  listing.callersExempted = 4;
  const auto rows = readCsv(csvListing(listing));
  // A wrong row count must stop the test here, because the lines below index the rows directly.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].back(), "callersExempted");
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 9U);
  }
  EXPECT_EQ(rows[1][8], "4");
  EXPECT_EQ(rows[2][8], "4");
}

TEST(CsvListing, ReadBackAsPrinted) {
  // The samples are edge cases: a name with both quotes and a comma, control bytes and a PC
  // letter, the largest 16-bit ratio, and an empty name with negative downloads.
  const ReportListing listing = listingOf({
      {1, {"DORA \"DH\", HEMLOCK", 10, 1, 1, 7}},
      {2, {std::string("\x01\x1B[2J\x82"), 20, 2, -1, 9}},
      {3, {"ZED", 255, 3, 0, 32767}},
      {4, {"", 0, 4, 2, -7}},
  });
  const auto rows = readCsv(csvListing(listing));
  ASSERT_EQ(rows.size(), listing.callers.size() + 1);
  EXPECT_EQ(rows[0].size(), 8U);
  const std::vector<std::string> names = {"DORA \"DH\", HEMLOCK", "☺←[2Jé", "ZED", ""};
  for (std::size_t i = 0; i < listing.callers.size(); ++i) {
    SCOPED_TRACE(i);
    const ListedCaller& caller = listing.callers[i];
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 8U);
    EXPECT_EQ(row[0], std::to_string(caller.recordNumber));
    EXPECT_EQ(row[1], names[i]);
    EXPECT_EQ(row[2], std::to_string(caller.securityLevel));
    EXPECT_EQ(row[3], std::to_string(caller.uploads));
    EXPECT_EQ(row[4], std::to_string(caller.downloads));
    // This expects the listing's own printed text, so the CSV may not format the ratio a second
    // time. The literal checks after the loop pin what that text is for the overflow form.
    EXPECT_EQ(row[5], caller.items[ratioItem]);
    EXPECT_EQ(row[6], std::to_string(static_cast<int>(caller.userRatio)));
    EXPECT_EQ(row[7], std::to_string(caller.timesOn));
  }
  EXPECT_EQ(rows[3][5], "%32767 ");
  EXPECT_EQ(rows[3][6], "32767") << "the overflow form's ratio as a number too";
  EXPECT_EQ(rows[2][7], "2");
  // Downloads of -7 over 2 uploads are -3.5, which rounds down to -4; cutting off the fraction
  // would give -3. The minus sign also shows that numbers get no apostrophe, unlike names.
  EXPECT_EQ(rows[4][6], "-4") << "the floor of -7 / 2";
}

TEST(CsvListing, NoCallersIsTheHeaderAlone) {
  EXPECT_EQ(csvListing(listingOf({})),
            "recordNumber,userName,securityLevel,uploads,downloads,ratioPrinted,userRatio,"
            "timesOn\r\n");
}

}  // namespace
}  // namespace quotaman::testing
