/*
 * Checks the scan over the USERS file from its small pure rules up to whole runs. The first tests
 * feed hand-made records to the ratio, the selection rule and the burst frequency. The fixture
 * then runs the scanner over a fake file with the console on fakes, collecting what the detail
 * callback receives, and looks at the returned count, the record numbers read, the screen and the
 * tones. The last test builds its own console, because it needs a keyboard that changes the file
 * while the program waits for a key.
 */
#include "records/record_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/screen_text.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

using testing::ConsoleRig;
using testing::recordText;

// The fields go in the order name, level, times on, uploads, downloads, so the uploads stand
// before the downloads although the ratio divides the other way round.
UserRecord recordOf(const UserFields& fields) {
  return testing::userRecord(fields);
}

// Without uploads there is nothing to divide by, and the downloads themselves are the ratio,
// negative or not. Otherwise the quotient goes down to the next whole number, not towards zero: -7
// / 2 = -3.5 gives -4, and -1 / 3 gives -1. The result is compared as a number wider than a 16-bit
// count, since -32768 / -1 gives 32768.
TEST(ComputeUserRatioTest, IsTheFloorOfDownloadsPerUpload) {
  struct Case {
    const char* name;
    int uploads;
    int downloads;
    float expected;
  };
  const std::vector<Case> cases = {
      {"no uploads: the downloads", 0, 12, 12},
      {"no uploads, no downloads", 0, 0, 0},
      {"no uploads, negative downloads", 0, -5, -5},
      {"31 / 10", 10, 31, 3},
      {"25 / 10", 10, 25, 2},
      {"exact", 5, 50, 10},
      {"-7 / 2 rounds down", 2, -7, -4},
      {"7 / -2 rounds down", -2, 7, -4},
      {"-7 / -2 is positive", -2, -7, 3},
      {"5 / -1", -1, 5, -5},
      {"-32768 / -1", -1, -32768, 32768},
      {"-32768 / 1", 1, -32768, -32768},
      {"32767 / 1", 1, 32767, 32767},
      {"fewer downloads than uploads", 3, 2, 0},
      {"-1 / 3 rounds down", 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(computeUserRatio(recordOf({"X", 10, 1, c.uploads, c.downloads})), c.expected);
  }
}

TEST(IsSelectedTest, AppliesTheRuleOfTheReportKind) {
  struct Case {
    const char* name;
    ReportKind kind;
    float ratioLimit;
    float lowLevel;
    float newLevel;
    int level;
    int uploads;
    int downloads;
    bool expected;
  };
  const std::vector<Case> cases = {
      // Violators: the ratio alone decides.
      {"violators: above the limit", 1, 10, 10, 20, 30, 1, 11, true},
      {"violators: equal to the limit", 1, 10, 10, 20, 30, 1, 10, false},
      {"violators: no uploads, 12 downloads", 1, 10, 10, 20, 30, 0, 12, true},
      {"violators: no uploads, no downloads", 1, 10, 10, 20, 30, 0, 0, false},
      {"violators: 31 / 10 within 3", 1, 3, 10, 20, 30, 10, 31, false},
      {"violators: limit 2.5, ratio 3", 1, 2.5f, 10, 20, 30, 1, 3, true},
      {"violators: limit 2.5, ratio 2", 1, 2.5f, 10, 20, 30, 1, 2, false},
      {"violators: limit 0, ratio 1", 1, 0, 10, 20, 30, 1, 1, true},
      {"violators: limit 0, ratio 0", 1, 0, 10, 20, 30, 2, 1, false},
      {"violators: level and uploads ignored", 1, 10, 10, 20, 10, 0, 99, true},
      {"kind 0 is the violators report", 0, 10, 10, 20, 10, 1, 11, true},
      {"kind 4 is the violators report", 4, 10, 10, 20, 10, 1, 11, true},
      {"kind -1 is the violators report", -1, 10, 10, 20, 10, 1, 11, true},
      {"kind 2.5 is the violators report", 2.5f, 10, 10, 20, 10, 1, 11, true},
      {"kind 2.5 does not take a LOW user", 2.5f, 10, 10, 20, 10, 1, 5, false},
      // LOW users: the level, within the limit, and some uploads.
      {"low: within the limit", 2, 10, 10, 20, 10, 1, 5, true},
      {"low: ratio equal to the limit", 2, 3, 10, 20, 10, 10, 31, true},
      {"low: above the limit", 2, 10, 10, 20, 10, 1, 11, false},
      {"low: another level", 2, 10, 10, 20, 11, 1, 5, false},
      {"low: no uploads", 2, 10, 10, 20, 10, 0, 5, false},
      {"low: uploads -1 count", 2, 10, 10, 20, 10, -1, 5, true},
      {"low: level 10.5 matches nothing", 2, 10, 10.5f, 20, 10, 1, 5, false},
      {"low: limit 2.5, ratio 2", 2, 2.5f, 10, 20, 10, 1, 2, true},
      {"low: limit 2.5, ratio 3", 2, 2.5f, 10, 20, 10, 1, 3, false},
      // NEW users: the level and at least one upload.
      {"new: level and an upload", 3, 10, 10, 20, 20, 1, 500, true},
      {"new: no uploads", 3, 10, 10, 20, 20, 0, 0, false},
      {"new: uploads -1 do not count", 3, 10, 10, 20, 20, -1, 5, false},
      {"new: another level", 3, 10, 10, 20, 21, 1, 0, false},
      {"new: level 255", 3, 10, 10, 255, 255, 1, 0, true},
      {"new: level 20.5 matches nothing", 3, 10, 10, 20.5f, 20, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportSettings settings;
    settings.ratioLimit = c.ratioLimit;
    settings.lowLevel = c.lowLevel;
    settings.newLevel = c.newLevel;
    // The ratio handed to the rule is computed from the same record, so the cases cover both
    // functions together: 31 downloads for 10 uploads are floored to 3, which is not above a limit
    // of 3.
    const UserRecord record = recordOf({"X", c.level, 1, c.uploads, c.downloads});
    EXPECT_EQ(isSelected(c.kind, record, computeUserRatio(record), settings), c.expected);
  }
}

// The frequency is 2000 * r + 37, rounded. The largest r below 1 gives about 2036.9999 and so
// still reaches 2037, which makes both 37 and 2037 possible results.
TEST(BurstFrequencyTest, RoundsToTheNearestHalvesToEven) {
  struct Case {
    const char* name;
    float r;
    int expected;
  };
  const std::vector<Case> cases = {
      {"0", 0.0f, 37},
      {"largest number below 1", 1.0f - std::ldexp(1.0f, -24), 2037},
      {"1/2", 0.5f, 1037},
      // 2000 / 32 = 62.5: 99.5 goes to 100, 224.5 (3/32) to 224.
      {"1/32: 99.5", 0.03125f, 100},
      {"3/32: 224.5", 0.09375f, 224},
      {"just below a half", 0.03125f - std::ldexp(1.0f, -24), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(burstFrequencyHz(c.r), c.expected);
  }
}

// A scan over a USERS file in a scratch directory, with the console on
// fakes. The detail lines are recorded instead of printed.
class RecordScannerTest : public ::testing::Test {
 protected:
  // One call of the detail callback. The name is kept as a string of its own, so it stays valid
  // after the scan has moved on to later records.
  struct Detail {
    float recordNumber;
    std::string userName;
    float userRatio;
  };

  // With these defaults a caller is listed when the ratio is above 10; tests that need another
  // report change only the kind.
  RecordScannerTest() {
    settings_.ratioLimit = 10;
    settings_.lowLevel = 10;
    settings_.newLevel = 20;
    settings_.outputMode.letter = "S";
    choice_.reportKind = 1;
  }

  // Opens a new UsersFile over the shared board, so each scan starts at record 1. The rig comes
  // from the test, which can then inspect the screen and tones afterwards. If the run throws, the
  // lines after it are skipped: lastRecord_ keeps its old value, while details_ holds the lines
  // given before the failure.
  int scan(ConsoleRig& rig) {
    UsersFile file(board_);
    file.open();
    const int scanned = RecordScanner::run(
        rig.console, file, settings_, choice_,
        [&](float recordNumber, const UserRecord& record, float userRatio) {
          EXPECT_EQ(rig.tones.tones().size(), 80u)
              << "the whole burst is handed over before the first line";
          details_.push_back({recordNumber, std::string(record.userName()), userRatio});
        });
    // Copied while the file object still exists; it is whatever the last read left in the buffer,
    // which need not be a record that was examined.
    lastRecord_ = file.record();
    file.close();
    return scanned;
  }

  testing::FakeUsersFile board_;
  ReportSettings settings_;
  ReportChoice choice_;
  std::vector<Detail> details_;
  UserRecord lastRecord_;
};

// Names come back at their full 25 characters, filled with blanks. The name must not be longer
// than 25, or the unsigned subtraction wraps round to a huge count.
std::string padded(const std::string& name) {
  return name + std::string(25 - name.size(), ' ');
}

TEST_F(RecordScannerTest, AnEmptyFileExaminesNothing) {
  ConsoleRig rig;
  EXPECT_EQ(scan(rig), 0);
  EXPECT_TRUE(details_.empty());
  EXPECT_EQ(testing::screenText(rig.console.screen()), "reading USERS file ....");
  EXPECT_EQ(rig.tones.tones().size(), 80u);
  // The end is found only by trying to read, so even an empty file costs one read, of record 1.
  EXPECT_EQ(board_.reads(), std::vector<long>{1});
}

// A disk that fails in the middle of the scan: the records before it have
// had their lines, the failure goes on to the caller with its number, and
// nothing after it is read.
TEST_F(RecordScannerTest, AReadFailureEndsTheScanWithItsErrorNumber) {
  // All three would be listed, with ratios 12, 50 and 150, so the single detail shows that the
  // failure stopped the scan and not the selection rule.
  board_.setBytes(recordText({"FIRST", 30, 1, 0, 12}) + recordText({"SECOND", 30, 1, 1, 50}) +
                  recordText({"THIRD", 30, 1, 1, 150}));
  board_.failReadFrom(2, ErrorNumber::DiskMediaFault);
  ConsoleRig rig;
  EXPECT_EQ(testing::runErrorOf([&] { scan(rig); }), 72);
  ASSERT_EQ(details_.size(), 1u);
  EXPECT_EQ(details_[0].userName, padded("FIRST"));
  EXPECT_EQ(board_.reads(), (std::vector<long>{1, 2}));
}

// The return value counts whole records examined, not lines given: SECOND has ratio 5 and is not
// listed, yet it counts and keeps its number, so THIRD is still record 3.
TEST_F(RecordScannerTest, ThreeRecordsAndAPartialOneGiveThree) {
  board_.setBytes(recordText({"FIRST", 30, 1, 0, 12}) + recordText({"SECOND", 30, 1, 1, 5}) +
                  recordText({"THIRD", 30, 1, 1, 150}) + std::string(100, '\x01'));
  ConsoleRig rig;
  EXPECT_EQ(scan(rig), 3);
  ASSERT_EQ(details_.size(), 2u);
  EXPECT_EQ(details_[0].recordNumber, 1);
  EXPECT_EQ(details_[0].userName, padded("FIRST"));
  EXPECT_EQ(details_[0].userRatio, 12);
  EXPECT_EQ(details_[1].recordNumber, 3);
  EXPECT_EQ(details_[1].userName, padded("THIRD"));
  EXPECT_EQ(details_[1].userRatio, 150);
  // The last read was record 4: the 100 bytes and zeros, never examined.
  std::string expected(100, '\x01');
  expected.resize(400, '\0');
  EXPECT_EQ(std::string(lastRecord_.bytes().begin(), lastRecord_.bytes().end()), expected);
}

TEST_F(RecordScannerTest, EachReportSelectsItsCallersInRecordOrder) {
  // The three reports over one small board, ratio limit 10, LOW level 10,
  // NEW level 20.
  board_.setBytes(recordText({"HOG", 30, 5, 2, 40}) +         // 1: ratio 20
                  recordText({"LOWOK", 10, 5, 3, 30}) +       // 2: low, ratio 10
                  recordText({"LOWHOG", 10, 5, 1, 11}) +      // 3: low, ratio 11
                  recordText({"LOWNOUL", 10, 5, 0, 3}) +      // 4: low, no uploads
                  recordText({"NEWUL", 20, 1, 1, 0}) +        // 5: new, an upload
                  recordText({"NEWNOUL", 20, 1, 0, 0}) +      // 6: new, no uploads
                  recordText({"NEWNEG", 20, 1, 0xFFFF, 5}));  // 7: new, uploads -1
  struct Case {
    const char* name;
    ReportKind kind;
    std::vector<float> expectedRecords;
  };
  const std::vector<Case> cases = {
      {"violators", 1, {1, 3}},
      {"LOW users", 2, {2}},
      {"NEW users", 3, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choice_.reportKind = c.kind;
    // The fixture's list is shared by the three runs, and without clearing it the lines of one
    // report would show up in the next.
    details_.clear();
    ConsoleRig rig;
    // Every report examines all seven records; only the choice of lines differs.
    EXPECT_EQ(scan(rig), 7);
    std::vector<float> numbers;
    for (const Detail& d : details_) {
      numbers.push_back(d.recordNumber);
    }
    EXPECT_EQ(numbers, c.expectedRecords);
  }
}

// The board holds one record more than the scan takes. Each caller has no uploads and 12
// downloads, hence ratio 12, so all are listed and a skipped or repeated record would show as a
// gap in the numbers.
TEST_F(RecordScannerTest, StopsAfterRecord9999) {
  std::string contents;
  contents.reserve(10000 * 400);
  for (int n = 1; n <= 10000; ++n) {
    contents += recordText({"CALLER " + std::to_string(n), 30, n, 0, 12});
  }
  board_.setBytes(contents);
  ConsoleRig rig;
  EXPECT_EQ(scan(rig), 9999);
  ASSERT_EQ(details_.size(), 9999u);
  for (std::size_t i = 0; i < details_.size(); ++i) {
    ASSERT_EQ(details_[i].recordNumber, static_cast<float>(i + 1));
  }
  // Record 10000 was never read: the buffer still holds record 9999.
  EXPECT_EQ(lastRecord_.userName(), padded("CALLER 9999"));
}

TEST_F(RecordScannerTest, AnnouncesTheScanAndSoundsTheSameBurstEveryRun) {
  board_.setBytes(recordText({"HOG", 30, 5, 0, 40}));
  std::vector<std::vector<Tone>> bursts;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // A new rig per run gives an empty tone list and a blank screen, so the two bursts can be
    // compared whole.
    ConsoleRig rig;
    scan(rig);
    EXPECT_EQ(testing::screenText(rig.console.screen()), "reading USERS file ....");
    EXPECT_EQ(rig.console.screen().cursorRow(), 2);
    EXPECT_EQ(rig.console.screen().cursorColumn(), 1);
    const std::vector<Tone>& tones = rig.tones.tones();
    ASSERT_EQ(tones.size(), 80u);
    for (const Tone& tone : tones) {
      EXPECT_EQ(tone.durationUnits, 16) << "half a clock tick";
      // The divider of a whole frequency from 37 to 2037 Hz.
      EXPECT_GE(tone.divider, static_cast<int>(timerClockHz / 2037));
      EXPECT_LE(tone.divider, static_cast<int>(timerClockHz / 37));
    }
    bursts.push_back(tones);
  }
  EXPECT_EQ(bursts[0], bursts[1]);
  // The first frequencies of the generator's published sequence (see
  // RandomSourceTest): 1804, 900, 90, 1979 and 250 Hz, whose dividers
  // 1193182 / f truncated are these.
  const std::vector<int> firstDividers = {661, 1325, 13257, 602, 4772};
  // Tone 0 worked through: the first output begins with 0xE220A8, which over 2^24 is about
  // 0.88331; times 2000 plus 37 that is 1803.6, rounded to 1804 Hz, and 1193182 / 1804 truncated
  // is 661.
  for (std::size_t i = 0; i < firstDividers.size(); ++i) {
    EXPECT_EQ(bursts[0][i].divider, firstDividers[i]) << "tone " << i;
  }
}

// USERS is read in blocks, but a record is read as it stands when the scan
// reaches it after the program waited for a key: the board may have
// changed it meanwhile. A key typed ahead is no wait, and the block stands.
TEST(RecordScannerBlocks, ARecordChangedDuringAKeyWaitIsReadAfresh) {
  // A key wait after record 10's line; during it, record 11 is renamed.
  class WaitingKeyboard : public testing::ScriptedKeyboard {
   public:
    bool typedAhead = false;
    std::function<void()> duringWait;
    // Answers from the flag alone, whatever the script holds, so the same typed line can pass as a
    // key already there or as one still awaited.
    bool keyReady() override { return typedAhead; }
    Key waitKey() override {
      if (duringWait) duringWait();
      return ScriptedKeyboard::waitKey();
    }
  };
  for (const bool typedAhead : {false, true}) {
    SCOPED_TRACE(typedAhead ? "the key typed ahead" : "a key waited for");
    std::string bytes;
    for (int i = 1; i <= 200; ++i) {
      // One upload and 50 downloads give ratio 50, above the limit of 10, so each of the 200
      // records reaches the callback and names[10] is record 11.
      bytes += recordText({"CALLER " + std::to_string(i), 10, i, 1, 50});
    }
    testing::FakeUsersFile board(bytes);
    board.setBlockReads(true);
    WaitingKeyboard keyboard;
    keyboard.typedAhead = typedAhead;
    keyboard.typeLine("");
    testing::CapturePrinter printer;
    testing::FakeToneOutput tones;
    testing::FixedClock clock;
    testing::CountingDisplay display;
    Console console(ConsolePorts{display, keyboard, printer, tones, clock});
    keyboard.duringWait = [&] {
      if (!typedAhead) {
        // Record 11 starts after ten whole records, and its name comes first in it. The new text
        // has the same 9 characters as "CALLER 11", so no other byte moves.
        board.bytes().replace(10 * userRecordLength, 9, "RENAMED  ");
      }
    };
    UsersFile file(board);
    file.open();
    std::vector<std::string> names;
    ReportSettings settings;
    settings.ratioLimit = 10;
    RecordScanner::run(console, file, settings, ReportChoice{1, ""},
                       [&](float number, const UserRecord& record, float) {
                         names.emplace_back(record.userName());
                         if (number == 10) {
                           // The prompt takes the one empty line typed above. It comes in the
                           // middle of the first block, when record 11 has already been read
                           // ahead.
                           console.inputText("PAGE", PromptForm::Plain);
                         }
                       });
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names[10].substr(0, 9), typedAhead ? "CALLER 11" : "RENAMED  ");
    // Blocks hold 64 records. With the key typed ahead they start at 1, 65, 129 and 193; after a
    // real wait the rest of the first block is dropped and they start again at 11, then 75 and
    // 139. The last block is cut short at record 200, so 201 is read on its own to confirm the
    // end. The file is left unchanged in the typed-ahead case, so there it is this list that shows
    // the block was kept.
    EXPECT_EQ(board.reads(), typedAhead ? (std::vector<long>{1, 65, 129, 193, 201})
                                        : (std::vector<long>{1, 11, 75, 139, 201}));
  }
}

}  // namespace
}  // namespace quotaman
