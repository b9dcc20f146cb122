// Whole runs over the sample board with a listener: what it is told is the
// report that ran (its callers, their order and ratios, parsed back from the
// CSV and the JSON written from it), and a run with a listener shows,
// prints and sounds exactly what a run without one does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/caller_exemption.h"
#include "report/report_listing.h"
#include "report_files/csv_listing.h"
#include "report_files/json_listing.h"
#include "run/run_driver.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/scratch_files.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

struct KeptListing : ReportListener {
  void scanEnded(const ReportListing& listing) override {
    ++calls;
    kept = listing;
  }
  int calls = 0;
  std::optional<ReportListing> kept;
};

struct SampleRun {
  testing::ConsoleRig rig;
  testing::FakeUsersFile board;
  std::string printed;
  std::vector<std::string> screens;  // the screens at every wait for a key

  SampleRun(const std::string& report, const char* output, ReportListener* listener,
            const CallerExemption* exemption = nullptr)
      : board(testing::readFile(std::string(QUOTAMAN_SOURCE_TREE) + "/sample/USERS")) {
    rig.keyboard.typeLine("Y").typeLine("").typeLine("10").typeLine("10").typeLine("20");
    rig.keyboard.typeLine(output).typeLine("Y").typeLine(report);
    for (int enter = 0; enter < 4; ++enter) rig.keyboard.typeLine("");
    rig.keyboard.setFailWhenExhausted(false);
    RunDriver driver(rig.console, board, listener, exemption);
    EXPECT_EQ(driver.run().exitStatus, 0);
    printed = rig.printer.bytes();
    for (const PcScreen& screen : rig.display.waitScreens()) {
      std::string text;
      for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
          text += static_cast<char>(screen.cell(row, column).character);
          text += static_cast<char>(screen.cell(row, column).attribute);
        }
      }
      screens.push_back(text);
    }
  }
};

// The printer's detail lines: those that begin with a record number in its
// four columns and two blanks.
std::vector<std::string> printedDetailLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = bytes.substr(start, end - start);
    if (line.size() > 6 && line.substr(4, 2) == "  " && line[3] >= '0' && line[3] <= '9') {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(ListingRun, ListedCallersAreThePrintedReport) {
  struct Case {
    const char* name;
    std::string report;
    std::size_t callers;  // as the sample board's notes count them
  };
  const std::vector<Case> cases = {
      {"violators", "1", 22}, {"LOW users", "2", 8}, {"NEW users", "3", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptListing listener;
    const SampleRun run(c.report, "P", &listener);
    ASSERT_EQ(listener.calls, 1);
    const ReportListing& listing = *listener.kept;
    const std::vector<std::string> printed = printedDetailLines(run.printed);
    ASSERT_EQ(printed.size(), c.callers);
    ASSERT_EQ(listing.callers.size(), printed.size());
    EXPECT_GT(listing.recordsScanned, 0);
    EXPECT_NE(run.printed.find(std::string(" ")
                                   .append(std::to_string(listing.recordsScanned))
                                   .append("  USER records scanned.\r\n")),
              std::string::npos);

    const nlohmann::json json = nlohmann::json::parse(jsonListing(listing, std::tm{}));
    EXPECT_EQ(json["recordsScanned"], listing.recordsScanned);
    const std::string csv = csvListing(listing);
    std::size_t rowStart = csv.find("\r\n") + 2;
    for (std::size_t i = 0; i < printed.size(); ++i) {
      SCOPED_TRACE(printed[i]);
      const std::string& line = printed[i];
      EXPECT_EQ(listing.callers[i].detailText(), line);
      // The record number ends in column 4, the ratio's field starts in
      // column 56 and runs to ":1".
      const int recordNumber = std::stoi(line.substr(0, 4));
      const std::string ratioPrinted = line.substr(55, line.find(":1", 55) - 55);
      const nlohmann::json& caller = json["callers"][i];
      EXPECT_EQ(caller["recordNumber"], recordNumber);
      EXPECT_EQ(caller["ratioPrinted"], ratioPrinted);
      EXPECT_EQ(caller["userRatio"], static_cast<int>(listing.callers[i].userRatio));
      if (!ratioPrinted.starts_with('%')) {
        EXPECT_EQ(caller["userRatio"], std::stoi(ratioPrinted));
      }
      EXPECT_EQ(caller["timesOn"], std::stoi(line.substr(line.size() - 4)));
      const std::size_t rowEnd = csv.find("\r\n", rowStart);
      const std::string row = csv.substr(rowStart, rowEnd - rowStart);
      rowStart = rowEnd + 2;
      EXPECT_TRUE(row.starts_with(std::to_string(recordNumber) + ",")) << row;
      const std::string quotedRatio = csvField(ratioPrinted);
      EXPECT_NE(row.find("," + quotedRatio + ","), std::string::npos) << row;
    }
    EXPECT_EQ(rowStart, csv.size()) << "one CSV row per printed caller";
  }
}

TEST(ListingRun, AListenerChangesNothingOfTheRun) {
  struct Case {
    const char* name;
    std::string report;
    const char* output;
  };
  const std::vector<Case> cases = {{"violators on both", "1", "B"},
                                   {"LOW users on the screen", "2", "S"},
                                   {"NEW users on the printer", "3", "P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptListing listener;
    const SampleRun without(c.report, c.output, nullptr);
    const SampleRun with(c.report, c.output, &listener);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(with.printed, without.printed);
    EXPECT_EQ(with.screens, without.screens);
    EXPECT_EQ(with.rig.tones.tones(), without.rig.tones.tones());
    EXPECT_EQ(with.rig.printer.sends(), without.rig.printer.sends());
    EXPECT_EQ(with.board.reads(), without.board.reads());
  }
}

// Exempt callers are listed nowhere: the printed report is the one without
// the exemption less their lines, the count line the same, and the listing
// counts them; an exemption that names nobody the report lists changes
// nothing and counts 0.
TEST(ListingRun, ExemptCallersAreLeftOutOfEveryList) {
  struct Case {
    const char* name;
    std::string levels;
    std::string names;
  };
  const std::vector<Case> cases = {
      {"levels", "30-40", ""},
      {"names in another case", "", "  magda fizzlewick \r\nZebediah Noodlecrank\n"},
      {"nobody", "0", "NO SUCH CALLER\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerExemption exemption;
    if (!c.levels.empty()) exemption.addLevels(*parseLevelList(c.levels));
    exemption.addNames(c.names);
    KeptListing all;
    KeptListing some;
    const SampleRun without("1", "B", &all);
    const SampleRun with("1", "B", &some, &exemption);
    std::vector<std::string> kept;
    int left = 0;
    for (const std::string& line : printedDetailLines(without.printed)) {
      // The list gives each caller back by value.
      std::optional<ListedCaller> caller;
      for (const ListedCaller& listed : all.kept->callers) {
        if (listed.detailText() == line) caller = listed;
      }
      ASSERT_TRUE(caller.has_value()) << line;
      UserFields fields{caller->userName, caller->securityLevel, caller->timesOn, caller->uploads,
                        caller->downloads};
      if (exemption.exempts(testing::userRecord(fields))) {
        ++left;
      } else {
        kept.push_back(line);
      }
    }
    EXPECT_EQ(printedDetailLines(with.printed), kept);
    EXPECT_EQ(some.kept->callersExempted, left);
    EXPECT_EQ(some.kept->callers.size(), kept.size());
    EXPECT_EQ(all.kept->callersExempted, ReportListing::noExemption);
    const auto countLine = [](const std::string& printed) {
      const std::size_t end = printed.rfind(" USER records scanned.");
      return printed.substr(printed.rfind("\r\n", end) + 2, end - printed.rfind("\r\n", end));
    };
    EXPECT_EQ(countLine(with.printed), countLine(without.printed));
    if (c.levels == "30-40") {
      EXPECT_GT(left, 1);
    }
    if (c.levels == "0") {
      EXPECT_EQ(left, 0);
    }
    if (c.names.starts_with("  magda")) {
      EXPECT_EQ(left, 2);
    }
  }
}

// A run that ends before its scan does tells the listener nothing.
TEST(ListingRun, NotToldOfAScanCutShort) {
  KeptListing listener;
  testing::ConsoleRig rig;
  testing::FakeUsersFile board(
      testing::readFile(std::string(QUOTAMAN_SOURCE_TREE) + "/sample/USERS"));
  rig.keyboard.typeLine("Y").typeLine("").typeLine("10").typeLine("10").typeLine("20");
  rig.keyboard.typeLine("S").typeLine("Y").typeLine("1");
  rig.keyboard.pressBreak();  // at the prompt for page 2
  RunDriver driver(rig.console, board, &listener);
  EXPECT_EQ(driver.run().exitStatus, 0);
  EXPECT_EQ(listener.calls, 0);
}

}  // namespace
}  // namespace quotaman
