// The history file: every run that reached the end of its scan, kept in an
// SQLite database. Adapter: SQLite's C API (sqlite3_open_v2, prepared
// statements, a busy handler) in libsqlite3.so.0, opened with dlopen only
// for a run that keeps a history, and the report files' checks of a path.
//
// The schema, version 1 (PRAGMA user_version), is the sysop's to query with
// the sqlite3 shell and stays as it is; a later version only adds to it:
//
//   runs     id INTEGER PRIMARY KEY, dateTime TEXT (ISO 8601 with the UTC
//            offset), board TEXT (the board's directory, absolute), report
//            TEXT (violators, low, new), ratioLimit REAL, lowLevel REAL,
//            newLevel REAL, recordsScanned INTEGER
//   callers  runId INTEGER (runs.id), recordNumber INTEGER, userName TEXT
//            (UTF-8, trailing blanks cut), nameBytes BLOB (the 25 bytes as
//            stored), securityLevel, uploads, downloads, timesOn INTEGER,
//            ratioPrinted TEXT, userRatio INTEGER (for every caller, the
//            overflow form's too), firstListed TEXT, runsListed INTEGER, isNew INTEGER (1,
//            0, or NULL for the first run of its settings)
//
// One run is read and appended in one write transaction (BEGIN IMMEDIATE),
// so two runs at once on one file take turns, and a run killed during the
// write leaves the file as it was (SQLite's rollback journal, FILE-journal
// beside it, which the next opening rolls back). A file that is locked
// longer than the wait allows, read-only, corrupt, not SQLite, another
// program's database or one of a later schema, or a full disk, is a failure
// named as SQLite names it; what could be read is still compared.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/listing_history.h"
#include "posix/posix_board_files.h"
#include "report_files/report_files.h"

namespace quotaman {

inline constexpr int historySchemaVersion = 1;

// The schema's statements, as the file is made.
extern const char* const historySchema;

// How long a run waits for another run's write on the same file, and what
// ends the wait early (Ctrl-Break).
struct HistoryWait {
  std::chrono::milliseconds limit{10000};
  std::function<bool()> stop;
};

// What keeping the run gave: the marks (unread when the file could not be
// read), and why the run could not be kept, as SQLite said it.
struct HistoryOutcome {
  ListingMarks marks;
  std::optional<std::string> failure;
};

// Opens SQLite, which only a run with a history needs, once: nothing when
// it is there, else the loader's words for why not. Called before the run
// starts, as a started run asks for no more memory; keepRunInHistory opens
// it itself when it is not open yet, and fails with those words.
std::optional<std::string> loadSqliteLibrary();

// Reads the last earlier run of `key` in the file at `path` (made when
// missing), compares `listing` with it, and appends the run dated
// `dateTime` with its callers and their marks.
HistoryOutcome keepRunInHistory(const std::string& path, const RunKey& key,
                                const std::string& dateTime, const ReportListing& listing,
                                const ScannedNames& names, const HistoryWait& wait);

// "history 'quotaman.db'": how a line on standard error names the file.
std::string historyFileName(const std::string& path);

// The program's keeping of its runs in the file at `path`, for the history
// keeper: each run kept as keepRunInHistory keeps it, with the usual wait
// for another run's write ended early when `stop` says so (Ctrl-Break),
// and a failure named with the file as standard error tells it
// ("history 'quotaman.db': database is locked").
using HistoryFileKeeping =
    std::function<HistoryOutcome(const RunKey& key, const std::string& dateTime,
                                 const ReportListing& listing, const ScannedNames& names)>;
HistoryFileKeeping historyFileKeeping(std::string path, std::function<bool()> stop);

// Why the file cannot be the history, in one line, checked before the
// screen is touched as the report files are: a directory that does not
// exist or cannot be written, not a regular file (a terminal, a directory),
// the board's USERS or LPT1, or one of the report's files.
std::optional<std::string> historyFileRefusal(const std::string& path, const BoardFiles& board,
                                              const std::vector<ReportFileRequest>& files);

}  // namespace quotaman
