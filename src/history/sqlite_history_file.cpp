/*
 * Keeps a run's list in an SQLite database and compares it with the last run of the same settings,
 * in one transaction. The library is loaded at run time into a table of function pointers, which
 * every SQLite call here goes through, so loadSqliteLibrary must have succeeded before a Database
 * is made. Inside, a failing call throws SqliteFailure; keepRunInHistory turns it into the
 * outcome's text, and the owning handles finalize the statements and close the connection on the
 * way out. The functions at the end name the file, refuse unsuitable paths and wrap the keeping as
 * a callable for the run.
 */
#include "history/sqlite_history_file.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <memory>
#include <utility>

#include "console/shell_quote.h"
#include "posix/posix_library_symbols.h"
#include "report_files/caller_name.h"
#include "report_files/posix_report_file.h"

namespace quotaman {

// Run as one text by useSchema, inside the caller's transaction, so the tables and the version
// number appear together or not at all. The number set last must equal historySchemaVersion: were
// the constant 2 and the text still 1, the next opening would find version 1 with tables present
// and refuse the file as no history. The index holds the five settings first and id last, so
// previousRun finds the newest matching run without sorting.
const char* const historySchema =
    "CREATE TABLE runs (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  dateTime TEXT NOT NULL,\n"
    "  board TEXT NOT NULL,\n"
    "  report TEXT NOT NULL,\n"
    "  ratioLimit REAL NOT NULL,\n"
    "  lowLevel REAL NOT NULL,\n"
    "  newLevel REAL NOT NULL,\n"
    "  recordsScanned INTEGER NOT NULL\n"
    ");\n"
    "CREATE TABLE callers (\n"
    "  runId INTEGER NOT NULL REFERENCES runs (id),\n"
    "  recordNumber INTEGER NOT NULL,\n"
    "  userName TEXT NOT NULL,\n"
    "  nameBytes BLOB NOT NULL,\n"
    "  securityLevel INTEGER NOT NULL,\n"
    "  uploads INTEGER NOT NULL,\n"
    "  downloads INTEGER NOT NULL,\n"
    "  timesOn INTEGER NOT NULL,\n"
    "  ratioPrinted TEXT NOT NULL,\n"
    "  userRatio INTEGER,\n"
    "  firstListed TEXT NOT NULL,\n"
    "  runsListed INTEGER NOT NULL,\n"
    "  isNew INTEGER,\n"
    "  PRIMARY KEY (runId, recordNumber)\n"
    ");\n"
    "CREATE INDEX runsBySettings ON runs (board, report, ratioLimit, lowLevel, newLevel, id);\n"
    "PRAGMA user_version = 1;\n";

namespace {

// The library of Debian's libsqlite3-0, whose headers the program is built
// with.
constexpr const char* sqliteLibraryName = "libsqlite3.so.0";

// SQLite's calls, looked up in the library when the history is first
// wanted: a run without a history maps none of it.
struct SqliteLibrary {
  // decltype takes only the type from sqlite3.h and calls nothing, so these pointers have the
  // right signatures without the program being linked to the library.
  decltype(&sqlite3_bind_blob) bindBlob = nullptr;
  decltype(&sqlite3_bind_double) bindDouble = nullptr;
  decltype(&sqlite3_bind_int) bindInt = nullptr;
  decltype(&sqlite3_bind_int64) bindInt64 = nullptr;
  decltype(&sqlite3_bind_null) bindNull = nullptr;
  decltype(&sqlite3_bind_text) bindText = nullptr;
  decltype(&sqlite3_busy_handler) busyHandler = nullptr;
  decltype(&sqlite3_close_v2) closeV2 = nullptr;
  decltype(&sqlite3_column_blob) columnBlob = nullptr;
  decltype(&sqlite3_column_bytes) columnBytes = nullptr;
  decltype(&sqlite3_column_int) columnInt = nullptr;
  decltype(&sqlite3_column_int64) columnInt64 = nullptr;
  decltype(&sqlite3_column_text) columnText = nullptr;
  decltype(&sqlite3_db_readonly) dbReadonly = nullptr;
  decltype(&sqlite3_errmsg) errmsg = nullptr;
  decltype(&sqlite3_errstr) errstr = nullptr;
  decltype(&sqlite3_exec) exec = nullptr;
  decltype(&sqlite3_extended_result_codes) extendedResultCodes = nullptr;
  decltype(&sqlite3_finalize) finalize = nullptr;
  decltype(&sqlite3_last_insert_rowid) lastInsertRowid = nullptr;
  decltype(&sqlite3_open_v2) openV2 = nullptr;
  decltype(&sqlite3_prepare_v2) prepareV2 = nullptr;
  decltype(&sqlite3_reset) reset = nullptr;
  decltype(&sqlite3_sleep) sleep = nullptr;
  decltype(&sqlite3_step) step = nullptr;
};

// Either `library` is set and `failure` is empty, or `library` is null and `failure` says why.
struct LoadedLibrary {
  const SqliteLibrary* library = nullptr;
  std::string failure;
};

// The static is initialized on the first call only, so a failed load is remembered too: later
// calls give the same words and do not try again.
const LoadedLibrary& loadedLibrary() {
  static const LoadedLibrary loaded = [] {
    LoadedLibrary result;
    // RTLD_NOW makes an unresolvable symbol fail here and not in the middle of a run. The handle
    // is never closed, as the pointers taken from it are used until the process ends.
    void* handle = dlopen(sqliteLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      // dlerror may return null, from which no std::string can be made; the library's name then
      // stands in for the reason.
      const char* why = dlerror();
      result.failure = why == nullptr ? std::string(sqliteLibraryName) : std::string(why);
      return result;
    }
    // Static, because the result keeps its address after this lambda has returned.
    static SqliteLibrary l;
    // The chain stops at the first name not found and leaves the later pointers null; such a
    // half-filled table is never handed out, as `library` stays null.
    const bool found =
        lookUp(handle, "sqlite3_bind_blob", l.bindBlob) &&
        lookUp(handle, "sqlite3_bind_double", l.bindDouble) &&
        lookUp(handle, "sqlite3_bind_int", l.bindInt) &&
        lookUp(handle, "sqlite3_bind_int64", l.bindInt64) &&
        lookUp(handle, "sqlite3_bind_null", l.bindNull) &&
        lookUp(handle, "sqlite3_bind_text", l.bindText) &&
        lookUp(handle, "sqlite3_busy_handler", l.busyHandler) &&
        lookUp(handle, "sqlite3_close_v2", l.closeV2) &&
        lookUp(handle, "sqlite3_column_blob", l.columnBlob) &&
        lookUp(handle, "sqlite3_column_bytes", l.columnBytes) &&
        lookUp(handle, "sqlite3_column_int", l.columnInt) &&
        lookUp(handle, "sqlite3_column_int64", l.columnInt64) &&
        lookUp(handle, "sqlite3_column_text", l.columnText) &&
        lookUp(handle, "sqlite3_db_readonly", l.dbReadonly) &&
        lookUp(handle, "sqlite3_errmsg", l.errmsg) && lookUp(handle, "sqlite3_errstr", l.errstr) &&
        lookUp(handle, "sqlite3_exec", l.exec) &&
        lookUp(handle, "sqlite3_extended_result_codes", l.extendedResultCodes) &&
        lookUp(handle, "sqlite3_finalize", l.finalize) &&
        lookUp(handle, "sqlite3_last_insert_rowid", l.lastInsertRowid) &&
        lookUp(handle, "sqlite3_open_v2", l.openV2) &&
        lookUp(handle, "sqlite3_prepare_v2", l.prepareV2) &&
        lookUp(handle, "sqlite3_reset", l.reset) && lookUp(handle, "sqlite3_sleep", l.sleep) &&
        lookUp(handle, "sqlite3_step", l.step);
    if (!found) {
      result.failure =
          std::string(sqliteLibraryName) + ": not the SQLite the program was built with";
      return result;
    }
    result.library = &l;
    return result;
  }();
  return loaded;
}

// Only called once loadSqliteLibrary has found the library.
const SqliteLibrary& sqlite() {
  return *loadedLibrary().library;
}

// A failure of SQLite, with its own words for it.
struct SqliteFailure {
  // A copy, since SQLite's own message belongs to the connection, which is closed while the
  // exception travels.
  std::string what;
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite().closeV2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite().finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// One open connection. SQLite holds this object's address for the busy handler, so it must stay
// where it was built, and the HistoryWait given must outlive it.
class Database {
 public:
  Database(const std::string& path, const HistoryWait& wait) : wait_(wait) {
    sqlite3* db = nullptr;
    // Where the system allows no writing, SQLite opens an existing file read-only instead of
    // failing; keepRunInHistory asks which it got.
    const int opened =
        sqlite().openV2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before the result is looked at: a failed open usually still gives a handle, which
    // holds the error message and has to be closed. It is null only when SQLite had no memory for
    // it.
    db_.reset(db);
    if (opened != SQLITE_OK) {
      fail();
    }
    sqlite().extendedResultCodes(db_.get(), 0);
    // Installed before the first statement, so that every lock met later is waited for.
    sqlite().busyHandler(db_.get(), &Database::busy, this);
    // A small page cache: a run's pages beyond it go to the journal early,
    // which costs a little time and keeps the run's memory near its floor.
    execute("PRAGMA cache_size = -512");
  }

  [[noreturn]] void fail() const {
    throw SqliteFailure{db_ ? sqlite().errmsg(db_.get()) : "out of memory"};
  }

  void execute(const char* sql) {
    if (sqlite().exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      fail();
    }
  }
  // As execute, false instead of a failure.
  bool tryExecute(const char* sql) {
    return sqlite().exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  Statement prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite().prepareV2(db_.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
      fail();
    }
    return Statement(statement);
  }

  // One step: true for a row, false when done.
  bool step(sqlite3_stmt* statement) {
    const int result = sqlite().step(statement);
    if (result == SQLITE_ROW) {
      return true;
    }
    if (result != SQLITE_DONE) {
      fail();
    }
    return false;
  }

  // For queries of one value: the first column of the first row, or 0 when there is no row.
  long long singleNumber(const char* sql) {
    const Statement statement = prepare(sql);
    return step(statement.get()) ? sqlite().columnInt64(statement.get(), 0) : 0;
  }

  sqlite3* handle() const { return db_.get(); }

 private:
  // Another run holds the file: waited for in short steps up to the limit,
  // or until Ctrl-Break.
  static int busy(void* context, int tries) {
    // SQLite passes how often it has already called for this lock. With the limit of 10000 ms,
    // tries 0 to 999 each sleep 10 ms, and try 1000 gives 1000 * 10 >= 10000 and returns 0, upon
    // which the waiting call fails as busy. The stop is asked before each sleep, so it takes
    // effect within about one step.
    const auto* database = static_cast<const Database*>(context);
    constexpr int stepMs = 10;
    if (static_cast<long long>(tries) * stepMs >= database->wait_.limit.count() ||
        (database->wait_.stop && database->wait_.stop())) {
      return 0;
    }
    sqlite().sleep(stepMs);
    return 1;
  }

  // A reference, not a copy: `limit` and `stop` are read from the caller's object at each busy
  // call.
  const HistoryWait& wait_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

// Copies the text, because SQLite's pointer is good only until the next step or the finalizing.
// NULL becomes an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite().columnText(statement, column));
  return text == nullptr ? std::string() : std::string(text);
}

std::string columnBytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite().columnBlob(statement, column);
  // Asked after the blob, so that the size belongs to the form just fetched. Taking the length
  // from here keeps zero bytes within a name, and an empty blob, which comes as a null pointer,
  // gives an empty string.
  const int size = sqlite().columnBytes(statement, column);
  return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

// The schema is there (true), made now in an empty file (true), left
// unmade in an empty file that cannot be written (false), or the file is
// none of ours.
bool useSchema(Database& database, bool writable) {
  // A new or empty file answers 0, as does a database that never set the number; the count of
  // sqlite_master below tells the two apart.
  const long long version = database.singleNumber("PRAGMA user_version");
  if (version > historySchemaVersion) {
    throw SqliteFailure{"kept by a later version of the program (schema " +
                        std::to_string(version) + ")"};
  }
  if (version == historySchemaVersion) {
    return true;
  }
  if (database.singleNumber("SELECT count(*) FROM sqlite_master") != 0) {
    throw SqliteFailure{"an SQLite database, but not a history of runs"};
  }
  // The transaction begun by the caller already holds the write lock, so two runs starting on one
  // new file cannot both create the tables.
  if (writable) {
    database.execute(historySchema);
  }
  return writable;
}

// The newest run is the one with the highest id. The limits are compared for exact equality, which
// works because a REAL column gives back the same double that was bound: only identical answers
// match. No match gives nothing, which compareWithPrevious takes as a first run.
std::optional<KeptRun> previousRun(Database& database, const RunKey& key) {
  const Statement run = database.prepare(
      "SELECT id, dateTime FROM runs WHERE board = ?1 AND report = ?2 AND ratioLimit = ?3 AND "
      "lowLevel = ?4 AND newLevel = ?5 ORDER BY id DESC LIMIT 1");
  // Parameters are numbered from 1, while the result columns read below are numbered from 0.
  sqlite().bindText(run.get(), 1, key.board.c_str(), -1, SQLITE_TRANSIENT);
  sqlite().bindText(run.get(), 2, key.report.c_str(), -1, SQLITE_TRANSIENT);
  sqlite().bindDouble(run.get(), 3, key.ratioLimit);
  sqlite().bindDouble(run.get(), 4, key.lowLevel);
  sqlite().bindDouble(run.get(), 5, key.newLevel);
  if (!database.step(run.get())) {
    return std::nullopt;
  }
  KeptRun kept;
  const long long runId = sqlite().columnInt64(run.get(), 0);
  kept.dateTime = columnText(run.get(), 1);

  const Statement callers = database.prepare(
      "SELECT recordNumber, nameBytes, securityLevel, timesOn, uploads, downloads, firstListed, "
      "runsListed FROM callers WHERE runId = ?1 ORDER BY recordNumber");
  sqlite().bindInt64(callers.get(), 1, runId);
  while (database.step(callers.get())) {
    sqlite3_stmt* row = callers.get();
    // The column order of the SELECT follows this initializer, so a change to one needs the same
    // change to the other. The name in the fields stays empty, and isNew is not read back, as it
    // described that earlier run.
    kept.callers.push_back({sqlite().columnInt(row, 0),
                            columnBytes(row, 1),
                            {"", sqlite().columnInt(row, 2), sqlite().columnInt(row, 3),
                             sqlite().columnInt(row, 4), sqlite().columnInt(row, 5)},
                            {columnText(row, 6), sqlite().columnInt(row, 7), false}});
  }
  return kept;
}

// Needs an open write transaction and one mark for each caller, in the same order, as
// marks.callers is indexed alongside listing.callers. A record listed twice would break the
// primary key (runId, recordNumber) and fail the whole run.
void appendRun(Database& database, const RunKey& key, const std::string& dateTime,
               const ReportListing& listing, const ListingMarks& marks) {
  const Statement run = database.prepare(
      "INSERT INTO runs (dateTime, board, report, ratioLimit, lowLevel, newLevel, "
      "recordsScanned) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  sqlite().bindText(run.get(), 1, dateTime.c_str(), -1, SQLITE_TRANSIENT);
  sqlite().bindText(run.get(), 2, key.board.c_str(), -1, SQLITE_TRANSIENT);
  sqlite().bindText(run.get(), 3, key.report.c_str(), -1, SQLITE_TRANSIENT);
  sqlite().bindDouble(run.get(), 4, key.ratioLimit);
  sqlite().bindDouble(run.get(), 5, key.lowLevel);
  sqlite().bindDouble(run.get(), 6, key.newLevel);
  sqlite().bindInt(run.get(), 7, listing.recordsScanned);
  database.step(run.get());
  // Read before any caller is inserted, since each of those inserts changes the last row id.
  const sqlite3_int64 runId = sqlite().lastInsertRowid(database.handle());

  const Statement caller = database.prepare(
      "INSERT INTO callers (runId, recordNumber, userName, nameBytes, securityLevel, uploads, "
      "downloads, timesOn, ratioPrinted, userRatio, firstListed, runsListed, isNew) VALUES (?1, "
      "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  sqlite3_stmt* row = caller.get();
  for (std::size_t i = 0; i < listing.callers.size(); ++i) {
    const ListedCaller& listed = listing.callers[i];
    const CallerMark& mark = marks.callers[i];
    const std::string name = callerNameUtf8(listed.userName);
    // One prepared statement serves all callers; SQLite refuses new bindings on a statement that
    // has been stepped until it is reset.
    sqlite().reset(row);
    sqlite().bindInt64(row, 1, runId);
    sqlite().bindInt(row, 2, listed.recordNumber);
    // SQLITE_TRANSIENT makes SQLite copy the text, as `name` is gone at the end of this pass while
    // the binding stays until it is replaced.
    sqlite().bindText(row, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite().bindBlob(row, 4, listed.userName.data(), static_cast<int>(listed.userName.size()),
                      SQLITE_TRANSIENT);
    sqlite().bindInt(row, 5, listed.securityLevel);
    sqlite().bindInt(row, 6, listed.uploads);
    sqlite().bindInt(row, 7, listed.downloads);
    sqlite().bindInt(row, 8, listed.timesOn);
    sqlite().bindText(row, 9, listed.ratioText.c_str(), -1, SQLITE_TRANSIENT);
    // The whole number for every caller, the overflow form's too, as the
    // CSV and the JSON give it.
    sqlite().bindInt(row, 10, static_cast<int>(listed.userRatio));
    sqlite().bindText(row, 11, mark.firstListed.c_str(), -1, SQLITE_TRANSIENT);
    sqlite().bindInt(row, 12, mark.runsListed);
    if (marks.state == HistoryState::Compared) {
      sqlite().bindInt(row, 13, mark.isNew ? 1 : 0);
    } else {
      sqlite().bindNull(row, 13);
    }
    database.step(row);
  }
}

}  // namespace

std::optional<std::string> loadSqliteLibrary() {
  const LoadedLibrary& loaded = loadedLibrary();
  if (loaded.library == nullptr) {
    return loaded.failure;
  }
  return std::nullopt;
}

// Only SqliteFailure becomes an outcome; other exceptions, such as std::bad_alloc, go on to the
// caller after the database has closed.
HistoryOutcome keepRunInHistory(const std::string& path, const RunKey& key,
                                const std::string& dateTime, const ReportListing& listing,
                                const ScannedNames& names, const HistoryWait& wait) {
  HistoryOutcome outcome;
  if (const auto failure = loadSqliteLibrary()) {
    outcome.failure = *failure;
    return outcome;
  }
  // Tells a failure before the comparison from one after it: when only the append or the commit
  // fails, the marks are still good and are returned along with the failure.
  bool compared = false;
  try {
    Database database(path, wait);
    // The write lock first, so that the run compared with is the last one
    // when this one is appended; a file that can only be read is still
    // compared with.
    const bool writable = sqlite().dbReadonly(database.handle(), "main") == 0;
    if (writable) {
      database.execute("BEGIN IMMEDIATE");
    } else {
      // A plain BEGIN takes no write lock, yet holds the reads that follow to one state of the
      // file.
      database.execute("BEGIN");
      // Set ahead of the reading, so a read-only file gives both marks and a reason; a failure met
      // later replaces this text.
      outcome.failure = sqlite().errstr(SQLITE_READONLY);
    }
    const bool hasSchema = useSchema(database, writable);
    outcome.marks = compareWithPrevious(hasSchema ? previousRun(database, key) : std::nullopt,
                                        listing, names, dateTime);
    compared = true;
    if (writable) {
      appendRun(database, key, dateTime, listing, outcome.marks);
      database.execute("COMMIT");
    } else {
      // Nothing was written, so the result is ignored; throwing here would replace the read-only
      // reason already noted.
      database.tryExecute("ROLLBACK");
    }
  } catch (const SqliteFailure& failure) {
    // Nothing of this run is in the file: the transaction, if it began, is
    // rolled back as the database closes.
    if (!compared) {
      outcome.marks = ListingMarks{};
    }
    outcome.failure = failure.what;
  }
  return outcome;
}

std::string historyFileName(const std::string& path) {
  return "history " + shellQuoted(path);
}

// Gives the first reason found: standard output, then what the report files' own check says of the
// path, then a clash with one of this run's files. Nothing means the path may be used.
std::optional<std::string> historyFileRefusal(const std::string& path, const BoardFiles& board,
                                              const std::vector<ReportFileRequest>& files) {
  const std::string name = historyFileName(path);
  if (path == standardOutputName) {
    return name + ": the history is a file; standard output is for --csv and --json";
  }
  if (const auto why = reportFileRefusal(path, board)) {
    return name + ": " + *why;
  }
  // Targets are compared, not the paths as typed; files sent to standard output are passed over.
  const std::string target = reportFileTarget(path);
  for (const ReportFileRequest& file : files) {
    if (!file.toStandardOutput() && reportFileTarget(file.path) == target) {
      return name + " is the same file as " + reportFileName(file);
    }
  }
  return std::nullopt;
}

// The callable owns its path and stop, so it may outlive this call.
HistoryFileKeeping historyFileKeeping(std::string path, std::function<bool()> stop) {
  return [path = std::move(path), stop = std::move(stop)](
             const RunKey& key, const std::string& dateTime, const ReportListing& listing,
             const ScannedNames& names) {
    // The HistoryWait made here keeps the default limit and lasts until the call returns, which is
    // as long as the Database inside refers to it.
    HistoryOutcome outcome =
        keepRunInHistory(path, key, dateTime, listing, names, HistoryWait{.stop = stop});
    if (outcome.failure) {
      outcome.failure = historyFileName(path) + ": " + *outcome.failure;
    }
    return outcome;
  };
}

}  // namespace quotaman
