// The history file in SQLite: runs kept and compared along a line of runs,
// kept apart by board and settings, and every file that is not a history
// this program may write refused with SQLite's own words, nothing of the
// run in it and the file as it was.
#include "history/sqlite_history_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "console/shell_quote.h"
#include "records/record_scanner.h"
#include "support/board_names.h"
#include "support/users_files.h"

namespace quotaman::testing {
namespace {

using Board = std::vector<UserFields>;

ReportListing listingOfBoard(const Board& board, float ratioLimit = 10) {
  ReportListing listing{1, "", ratioLimit, 10, 20, {}, static_cast<int>(board.size())};
  for (std::size_t i = 0; i < board.size(); ++i) {
    const UserRecord record = userRecord(board[i]);
    const float ratio = computeUserRatio(record);
    if (ratio > ratioLimit) {
      listing.callers.push_back(listCaller(static_cast<float>(i + 1), record, ratio));
    }
  }
  return listing;
}

// One query's rows, each as its columns' texts joined by "|", as the
// sqlite3 shell shows them.
std::vector<std::string> query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      if (i > 0) {
        row += '|';
      }
      row += text == nullptr ? "" : text;
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

const UserFields ada{"ADA LEECHWORTH", 20, 5, 1, 50};
const UserFields bob{"BOB UPLOADSALOT", 20, 5, 10, 10};
const UserFields cyd{"CYD GRABBER", 30, 9, 2, 40};
const UserFields cydMended{"CYD GRABBER", 30, 9, 20, 40};

const RunKey sampleKey{"/srv/bbs", "violators", 10, 10, 20};
const HistoryWait noWait{std::chrono::milliseconds(0), {}};

HistoryOutcome keep(const std::string& path, const Board& board, const std::string& when,
                    const RunKey& key = sampleKey) {
  return keepRunInHistory(path, key, when,
                          listingOfBoard(board, static_cast<float>(key.ratioLimit)),
                          namesOfBoard(board), noWait);
}

TEST(SqliteHistoryFile, ThreeNightsKeepEachCallersLineOfRuns) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  // Night 1: made, nobody marked. Night 2: CYD mends the ratio and leaves.
  // Night 3: CYD is back, new again; ADA is on for the third night.
  const HistoryOutcome first = keep(path, {ada, bob, cyd}, "2027-01-01T05:30:00+01:00");
  ASSERT_FALSE(first.failure) << *first.failure;
  EXPECT_EQ(first.marks.state, HistoryState::FirstRun);
  const HistoryOutcome second = keep(path, {ada, bob, cydMended}, "2027-01-02T05:30:00+01:00");
  ASSERT_FALSE(second.failure) << *second.failure;
  EXPECT_EQ(second.marks.state, HistoryState::Compared);
  EXPECT_EQ(second.marks.previousRun, "2027-01-01T05:30:00+01:00");
  ASSERT_EQ(second.marks.left.size(), 1u);
  EXPECT_TRUE(second.marks.left[0].inUsers);
  EXPECT_EQ(second.marks.left[0].caller.detailText(),
            listingOfBoard({ada, bob, cyd}).callers[1].detailText());
  const HistoryOutcome third = keep(path, {ada, bob, cyd}, "2027-01-03T05:30:00+01:00");
  ASSERT_FALSE(third.failure) << *third.failure;
  ASSERT_EQ(third.marks.callers.size(), 2u);
  EXPECT_EQ(third.marks.callers[0], (CallerMark{"2027-01-01T05:30:00+01:00", 3, false}));
  EXPECT_EQ(third.marks.callers[1], (CallerMark{"2027-01-03T05:30:00+01:00", 1, true}));
  EXPECT_TRUE(third.marks.left.empty());

  EXPECT_EQ(query(path, "PRAGMA user_version"), std::vector<std::string>{"1"});
  EXPECT_EQ(query(path,
                  "SELECT id, dateTime, board, report, ratioLimit, lowLevel, newLevel, "
                  "recordsScanned FROM runs"),
            (std::vector<std::string>{
                "1|2027-01-01T05:30:00+01:00|/srv/bbs|violators|10.0|10.0|20.0|3",
                "2|2027-01-02T05:30:00+01:00|/srv/bbs|violators|10.0|10.0|20.0|3",
                "3|2027-01-03T05:30:00+01:00|/srv/bbs|violators|10.0|10.0|20.0|3"}));
  EXPECT_EQ(query(path,
                  "SELECT runId, recordNumber, userName, length(nameBytes), securityLevel, "
                  "uploads, downloads, timesOn, ratioPrinted, userRatio, firstListed, "
                  "runsListed, isNew FROM callers ORDER BY runId, recordNumber"),
            (std::vector<std::string>{
                "1|1|ADA LEECHWORTH|25|20|1|50|5|50|50|2027-01-01T05:30:00+01:00|1|",
                "1|3|CYD GRABBER|25|30|2|40|9|20|20|2027-01-01T05:30:00+01:00|1|",
                "2|1|ADA LEECHWORTH|25|20|1|50|5|50|50|2027-01-01T05:30:00+01:00|2|0",
                "3|1|ADA LEECHWORTH|25|20|1|50|5|50|50|2027-01-01T05:30:00+01:00|3|0",
                "3|3|CYD GRABBER|25|30|2|40|9|20|20|2027-01-03T05:30:00+01:00|1|1"}));
}

// The file is the sysop's to query beside the CSV: the ratio a whole
// number for every caller there too, the one the report prints as "%150 "
// among them.
TEST(SqliteHistoryFile, AnOverflowingRatioIsKeptAsANumberBesideItsPrintedForm) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  const UserFields ebb{"EBB OVERFLOW", 30, 94, 0, 150};
  const HistoryOutcome kept = keep(path, {ada, ebb}, "2027-01-01T05:30:00+01:00");
  ASSERT_FALSE(kept.failure) << *kept.failure;
  EXPECT_EQ(query(path, "SELECT ratioPrinted, userRatio FROM callers ORDER BY recordNumber"),
            (std::vector<std::string>{"50|50", "%150 |150"}));
}

TEST(SqliteHistoryFile, EachBoardAndSettingsHasItsOwnLine) {
  struct Case {
    const char* name;
    RunKey key;
  };
  const std::vector<Case> cases = {
      {"another board", {"/srv/other", "violators", 10, 10, 20}},
      {"another report", {"/srv/bbs", "new", 10, 10, 20}},
      {"another ratio limit", {"/srv/bbs", "violators", 5, 10, 20}},
      {"another LOW level", {"/srv/bbs", "violators", 10, 11, 20}},
      {"another NEW level", {"/srv/bbs", "violators", 10, 10, 20.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("history.db");
    ASSERT_FALSE(keep(path, {ada, cyd}, "2027-01-01T05:30:00Z").failure);
    EXPECT_EQ(keep(path, {ada, cyd}, "2027-01-02T05:30:00Z", c.key).marks.state,
              HistoryState::FirstRun);
    // The first line goes on as it was.
    const HistoryOutcome again = keep(path, {ada, cyd}, "2027-01-03T05:30:00Z");
    EXPECT_EQ(again.marks.previousRun, "2027-01-01T05:30:00Z");
  }
}

// A file that is not a history this program may write: the failure in
// SQLite's words, the marks unread, and the file byte for byte as it was.
TEST(SqliteHistoryFile, AFileThatIsNoHistoryFailsAndStaysAsItWas) {
  struct Case {
    const char* name;
    std::vector<const char*> made;  // statements that make the file
    std::string bytes;              // or its bytes
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"a text file", {}, "callers: ADA, BOB\n", "file is not a database"},
      {"another program's database",
       {"CREATE TABLE notes (text TEXT)"},
       {},
       "an SQLite database, but not a history of runs"},
      {"a later schema",
       {"CREATE TABLE runs (id INTEGER)", "PRAGMA user_version = 2"},
       {},
       "kept by a later version of the program (schema 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("history.db");
    if (c.made.empty()) {
      writeFile(path, c.bytes);
    } else {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      for (const char* sql : c.made) {
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
      }
      sqlite3_close(db);
    }
    const std::string before = readFile(path);
    const HistoryOutcome outcome = keep(path, {ada, cyd}, "2027-01-01T05:30:00Z");
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, c.failure);
    EXPECT_EQ(outcome.marks.state, HistoryState::Unread);
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(fileExists(path + "-journal"));
  }
}

TEST(SqliteHistoryFile, ACorruptFileFailsAndIsNotWritten) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  ASSERT_FALSE(keep(path, {ada, cyd}, "2027-01-01T05:30:00Z").failure);
  // The pages after the first (the tables' own) overwritten.
  std::string bytes = readFile(path);
  ASSERT_GT(bytes.size(), 4096u);
  for (std::size_t i = 4096; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(0xFF);
  }
  writeFile(path, bytes);
  const HistoryOutcome outcome = keep(path, {ada, cyd}, "2027-01-02T05:30:00Z");
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(*outcome.failure, "database disk image is malformed");
  EXPECT_EQ(outcome.marks.state, HistoryState::Unread);
  EXPECT_EQ(readFile(path), bytes);
}

TEST(SqliteHistoryFile, AFileLockedByAnotherRunFailsWithinTheWaitOrAtCtrlBreak) {
  struct Case {
    const char* name;
    HistoryWait wait;
  };
  int stopsAsked = 0;
  const std::vector<Case> cases = {
      {"no wait allowed", {std::chrono::milliseconds(0), {}}},
      {"Ctrl-Break during a long wait",
       {std::chrono::hours(1), [&stopsAsked] { return ++stopsAsked > 0; }}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("history.db");
    ASSERT_FALSE(keep(path, {ada, cyd}, "2027-01-01T05:30:00Z").failure);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const HistoryOutcome outcome =
        keepRunInHistory(path, sampleKey, "2027-01-02T05:30:00Z", listingOfBoard({ada, cyd}),
                         namesOfBoard({ada, cyd}), c.wait);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure, "database is locked");
    EXPECT_EQ(outcome.marks.state, HistoryState::Unread);
    EXPECT_EQ(query(path, "SELECT count(*) FROM runs"), std::vector<std::string>{"1"});
  }
  EXPECT_EQ(stopsAsked, 1);
}

// The keeping the program hands its history keeper: the run kept, and a
// failure named with the file as standard error tells it, the wait for
// another run's write ended by Ctrl-Break.
TEST(SqliteHistoryFile, TheProgramsKeepingNamesTheFileAndStopsAtCtrlBreak) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  int stopsAsked = 0;
  const HistoryFileKeeping keeping =
      historyFileKeeping(path, [&stopsAsked] { return ++stopsAsked > 0; });
  const HistoryOutcome kept = keeping(sampleKey, "2027-01-01T05:30:00Z", listingOfBoard({ada, cyd}),
                                      namesOfBoard({ada, cyd}));
  ASSERT_FALSE(kept.failure) << *kept.failure;
  EXPECT_EQ(query(path, "SELECT count(*) FROM runs"), std::vector<std::string>{"1"});
  EXPECT_EQ(stopsAsked, 0);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const HistoryOutcome locked = keeping(sampleKey, "2027-01-02T05:30:00Z",
                                        listingOfBoard({ada, cyd}), namesOfBoard({ada, cyd}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(locked.failure);
  EXPECT_EQ(*locked.failure, "history " + shellQuoted(path) + ": database is locked");
  EXPECT_EQ(stopsAsked, 1);
}

TEST(SqliteHistoryFile, AWriteThatFailsKeepsNothingOfTheRunButItsComparison) {
  TempDir dir;
  const std::string path = dir.file("history.db");
  ASSERT_FALSE(keep(path, {ada, cyd}, "2027-01-01T05:30:00Z").failure);
  const std::string before = readFile(path);
  Board board;
  for (int i = 0; i < 2000; ++i) {
    board.push_back({"CALLER " + std::to_string(i), 30, 1, 0, 50});
  }
  // A file size limit stands in for the full disk: a write past it fails
  // as a full disk's does (the signal ignored, as the program has it),
  // though SQLite names it "disk I/O error" rather than "database or disk
  // is full", the words of ENOSPC.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = before.size() + 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HistoryOutcome outcome = keep(path, board, "2027-01-02T05:30:00Z");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(*outcome.failure, "disk I/O error");
  // Compared with the run before all the same, which the outputs still show.
  EXPECT_EQ(outcome.marks.state, HistoryState::Compared);
  ASSERT_EQ(outcome.marks.left.size(), 2u);
  EXPECT_FALSE(outcome.marks.left[0].inUsers);
  EXPECT_EQ(readFile(path), before);
  EXPECT_FALSE(fileExists(path + "-journal"));
}

}  // namespace
}  // namespace quotaman::testing
