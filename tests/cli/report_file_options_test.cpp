// The options of the files written beside the report: what each asks for,
// the bulletin's form and order, and the mistakes refused with their lines.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "support/refusal_lines.h"

namespace quotaman::CommandLine {
namespace {

using testing::hinted;

using Kind = ReportFileKind;
using Format = BulletinFormat;
using Order = BulletinOrder;

TEST(ReportFileOptions, RequestsAndRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    // The files expected, in the order bulletin, csv, json. A row that gives just a kind and a
    // name takes the form and order from the struct's defaults.
    std::vector<ReportFileRequest> files;
    // Empty marks a line that is accepted; otherwise the whole text of the refusal.
    std::string refusal;
  };
  // With no form given, the file name decides: RATIOS.ANS is ANSI, ratios.txt is plain and BLT1 is
  // PCBoard. A form that is given wins on whichever side of --bulletin it stands, as the BLT1G and
  // x.ans rows show, so the choice cannot be settled until the whole line has been read. The clash
  // rows work the same way: --json before --csv is still refused as "--csv and --json", in the
  // fixed order of the files and not in that of the line.
  const std::vector<Case> cases = {
      {"none", {}, {}, ""},
      {"a bulletin, PCBoard by its name",
       {"--bulletin", "BLT1"},
       {{Kind::Bulletin, "BLT1", Format::PcBoard, Order::Report}},
       ""},
      {"an ANSI bulletin by its name",
       {"--bulletin=gen/RATIOS.ANS"},
       {{Kind::Bulletin, "gen/RATIOS.ANS", Format::Ansi, Order::Report}},
       ""},
      {"a plain bulletin by its name",
       {"--bulletin", "ratios.txt"},
       {{Kind::Bulletin, "ratios.txt", Format::Plain, Order::Report}},
       ""},
      {"the form given wins over the name",
       {"--bulletin-format", "ANSI", "--bulletin", "BLT1G"},
       {{Kind::Bulletin, "BLT1G", Format::Ansi, Order::Report}},
       ""},
      {"plain form",
       {"--bulletin", "x.ans", "--bulletin-format=plain"},
       {{Kind::Bulletin, "x.ans", Format::Plain, Order::Report}},
       ""},
      {"ratio order",
       {"--bulletin", "BLT1", "--bulletin-sort", "ratio"},
       {{Kind::Bulletin, "BLT1", Format::PcBoard, Order::Ratio}},
       ""},
      {"report order",
       {"--bulletin", "BLT1", "--bulletin-sort", "Report"},
       {{Kind::Bulletin, "BLT1", Format::PcBoard, Order::Report}},
       ""},
      {"all three, in one order whatever the line's",
       {"--json", "r.json", "--csv", "r.csv", "--bulletin", "BLT1"},
       {{Kind::Bulletin, "BLT1"}, {Kind::Csv, "r.csv"}, {Kind::Json, "r.json"}},
       ""},
      {"csv to standard output", {"--csv", "-"}, {{Kind::Csv, "-"}}, ""},
      {"json to standard output", {"--json=-"}, {{Kind::Json, "-"}}, ""},
      {"given twice, the last", {"--csv", "a.csv", "--csv", "b.csv"}, {{Kind::Csv, "b.csv"}}, ""},
      {"no file name", {"--csv"}, {}, hinted("option '--csv' needs a value")},
      {"an empty file name", {"--json="}, {}, hinted("--json '': takes a file name")},
      {"bulletin to standard output",
       {"--bulletin", "-"},
       {},
       hinted("--bulletin '-': a bulletin is a file for the board; standard output is for "
              "--csv and --json")},
      {"a form without a bulletin",
       {"--bulletin-format", "ansi"},
       {},
       hinted("--bulletin-format: there is no --bulletin FILE to write")},
      {"an order without a bulletin",
       {"--csv", "c", "--bulletin-sort", "ratio"},
       {},
       hinted("--bulletin-sort: there is no --bulletin FILE to write")},
      {"one name for the bulletin and the csv",
       {"--bulletin", "X", "--csv", "X"},
       {},
       hinted("--bulletin and --csv 'X': one file cannot take two of them")},
      {"standard output for csv and json",
       {"--json", "-", "--csv", "-"},
       {},
       hinted("--csv and --json '-': one file cannot take two of them")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Request request = parse(c.arguments);
    // A refused row does not look at the files, so its empty list says nothing about what the
    // request holds by then.
    if (c.refusal.empty()) {
      // The refusal is added to the failure message, since it tells why a line that should run was
      // turned away.
      EXPECT_EQ(request.action, Action::Run) << request.refusal;
      EXPECT_EQ(request.files, c.files);
    } else {
      EXPECT_EQ(request.action, Action::Refuse);
      EXPECT_EQ(request.refusal, c.refusal);
    }
  }
}

TEST(ReportFileOptions, UsageListsEachOption) {
  // The options are sought together with their placeholders, so renaming FILE in the usage breaks
  // this test. A match may go on after the text sought, which leaves room for further words behind
  // "plain" or "ratio".
  const std::string text = usage();
  for (const char* option : {"--bulletin FILE", "--bulletin-format pcboard|ansi|plain",
                             "--bulletin-sort report|ratio", "--csv FILE", "--json FILE"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(text.find(option), std::string::npos);
  }
}

}  // namespace
}  // namespace quotaman::CommandLine
