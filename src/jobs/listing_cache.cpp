/*
 * Maintains a prefetch run's scratch SQLite cache. It writes the embedded empty image to a file,
 * inserts batches of listing rows all or none with retries, entity-encodes stored names, and
 * registers a SQL function that matches names against a keyword by code units. ExecuteCacheBatch
 * calls InsertRows once per try. InsertRows holds g_cacheDbLock for the whole try and wraps the
 * rows in a savepoint. The error log line is written after InsertRows returns, so outside that
 * lock.
 */
#include "jobs/listing_cache.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <mutex>

#include "data/program_wide_objects.h"
#include "foundation/error_log.h"
#include "foundation/file_system_path.h"
#include "foundation/run_directory.h"
#include "foundation/shared_locks.h"
#include "foundation/text_search.h"
#include "foundation/unicode_notation.h"
#include "foundation/waits.h"
#include "jobs/keyword_entries.h"
#include "platform/code_page_codec.h"
#include "web/remote_name_text.h"
#include "web/rename_task_state.h"

const unsigned char kCacheTemplateDb[] = {
#include "../../resources/cache_template_db.inc"
};
const std::size_t kCacheTemplateDbSize = sizeof(kCacheTemplateDb);

std::string g_cachePath;

// The queried column is always written as '0'; every other value is bound from a CacheRow by
// BindRow.
const char* const kCacheInsertSql =
    "INSERT INTO list ('folder','filename','order','type','time','size','ordersign','queried',"
    "'count','lowernum','other_1','target') VALUES (:folder,:filename,:order,:type,:time,:size,"
    ":ordersign,'0',:count,:lowernum,:other_1,:target);";

namespace {

constexpr int kBatchTries = 10;
// A short pause lets a passing lock go before the next try.
constexpr int kBatchRetryMs = 5;
constexpr const char* kBatchSavepoint = "cachebatch";

struct Replacement {
  const char* plain;
  const char* encoded;
};

// In encoding order; decoding runs the same pairs with "&" last.
constexpr Replacement kEncodeSteps[] = {
    {"&", "&amp;"},  {"[", "&#91;"},   {"]", "&#93;"},  {",", "&#44;"},
    {"'", "&apos;"}, {"\"", "&quot;"}, {"~", "&#126;"},
};
// "&amp;" runs last so that an entity typed literally comes back literally. "&#91;" encodes to
// "&amp;#91;", which no other step matches, and the last step restores "&#91;". Decoding "&amp;"
// first would turn it into "[". Encoding runs "&" first for the same reason.
constexpr Replacement kDecodeSteps[] = {
    {"'", "&apos;"}, {"\"", "&quot;"}, {"[", "&#91;"}, {"]", "&#93;"},
    {",", "&#44;"},  {"~", "&#126;"},  {"&", "&amp;"},
};

// The && chain stops at the first bind that fails.
bool BindRow(SqliteStatement& statement, const CacheRow& row) {
  return statement.BindText(":folder", row.folder) &&
         statement.BindText(":filename", row.filename) && statement.BindText(":order", row.order) &&
         statement.BindText(":type", row.type) && statement.BindText(":time", row.time) &&
         statement.BindText(":size", row.size) && statement.BindText(":ordersign", row.ordersign) &&
         statement.BindText(":count", row.count) && statement.BindText(":lowernum", row.lowernum) &&
         statement.BindText(":other_1", row.other_1) && statement.BindText(":target", row.target);
}

// The rows a failed batch would lose, named by their paths, one a line.
std::string RowPaths(const std::vector<CacheRow>& rows) {
  std::string paths;
  for (const CacheRow& row : rows) {
    paths += (paths.empty() ? "" : "\r\n") + RemoteNameForDisplay(DecodeCacheText(row.folder));
  }
  return paths;
}

// One try: every row or none (a savepoint inside the run's transaction).
bool InsertRows(const std::vector<CacheRow>& rows, std::string& errorText) {
  std::lock_guard lock(g_cacheDbLock);
  SqliteDatabase& db = g_cacheDb;
  if (db.Begin(kBatchSavepoint, true) != 0) {
    errorText = db.ErrorMessage();
    return false;
  }
  bool prepared = false;
  SqliteStatement statement = db.Prepare(kCacheInsertSql, prepared);
  bool ok = prepared;
  // Reset and ClearBindings clear the previous row's values before each row. The loop stops at the
  // first row that fails.
  for (size_t i = 0; ok && i < rows.size(); ++i) {
    ok = statement.Reset() && statement.ClearBindings() && BindRow(statement, rows[i]) &&
         statement.StepResult() == 101;  // SQLITE_DONE
  }
  if (!ok) {
    // The message is read now, because later calls on the connection can replace SQLite's last
    // error message.
    errorText = db.ErrorMessage();
  }
  statement.Finalize();
  if (ok && db.Commit(kBatchSavepoint, true) == 0) {
    return true;
  }
  if (ok) {
    errorText = db.ErrorMessage();
  }
  // Rolling back to the savepoint undoes this try's rows but leaves the savepoint open. The Commit
  // after it ends the savepoint, so the next try starts a fresh one.
  db.Rollback(kBatchSavepoint, true);
  db.Commit(kBatchSavepoint, true);
  return false;
}

}  // namespace

std::string EncodeCacheText(const std::string& text) {
  std::string result = text;
  for (const Replacement& step : kEncodeSteps) {
    result = ReplaceAllText(result, step.plain, step.encoded);
  }
  return result;
}

std::string DecodeCacheText(const std::string& text) {
  std::string result = text;
  for (const Replacement& step : kDecodeSteps) {
    result = ReplaceAllText(result, step.encoded, step.plain);
  }
  return result;
}

namespace {

constexpr const char* kKeywordSearchFunction = "name_holds_keyword";

using KeywordUnits = std::vector<std::u16string>;

// An argument as the program's text: SQLite gives it as UTF-8 of that text,
// so the way back is exact.
std::string ArgumentText(sqlite3_value* argument) {
  // SQL NULL gives the empty text. The byte count is taken after sqlite3_value_text, so it counts
  // that UTF-8 form.
  const unsigned char* value = sqlite3_value_text(argument);
  return value == nullptr ? std::string()
                          : Utf8ToCp936(std::string_view(reinterpret_cast<const char*>(value),
                                                         sqlite3_value_bytes(argument)));
}

void FreeKeywordUnits(void* units) {
  delete static_cast<KeywordUnits*>(units);
}

// name_holds_keyword(filename, keyword). The keyword is a bound parameter, the
// same for every row of a statement: its units are made at the first row and
// SQLite keeps them with the statement for the rows after it.
void NameHoldsKeyword(sqlite3_context* context, int argumentCount, sqlite3_value** arguments) {
  if (argumentCount != 2) {
    sqlite3_result_int(context, 0);
    return;
  }
  // The column holds the entity-encoded name, so it is decoded before it becomes code units.
  const std::u16string name = RemoteNameUnits(DecodeCacheText(ArgumentText(arguments[0])));
  // Slot 1 is the keyword argument. The units kept by an earlier row come back here while that
  // argument stays the same.
  if (const auto* kept = static_cast<const KeywordUnits*>(sqlite3_get_auxdata(context, 1))) {
    sqlite3_result_int(context, HoldsAnyKeyword(name, *kept));
    return;
  }
  auto made =
      std::make_unique<KeywordUnits>(KeywordUnits{TypedTextUnits(ArgumentText(arguments[1]))});
  sqlite3_result_int(context, HoldsAnyKeyword(name, *made));
  // Last: SQLite may free it before this call returns.
  sqlite3_set_auxdata(context, 1, made.release(), &FreeKeywordUnits);
}

}  // namespace

// For example, ":kw" gives "name_holds_keyword(filename,:kw)".
std::string NameHoldsKeywordSql(const std::string& parameter) {
  return std::string(kKeywordSearchFunction) + "(filename," + parameter + ")";
}

bool InstallKeywordSearch(SqliteDatabase& db) {
  return db.CreateFunction(kKeywordSearchFunction, 2, 0, &NameHoldsKeyword);
}

bool WriteCacheTemplate(const std::string& path) {
  std::ofstream file(FileSystemPathFromText(path), std::ios::binary | std::ios::trunc);
  if (!file) {
    return false;
  }
  file.write(reinterpret_cast<const char*>(kCacheTemplateDb),
             static_cast<std::streamsize>(kCacheTemplateDbSize));
  // Closing flushes; the stream state after it shows whether the write or the flush failed.
  file.close();
  return static_cast<bool>(file);
}

bool RunSqlStatement(SqliteDatabase& db, const std::string& sql, std::string& errorText) {
  return db.Exec(sql, nullptr, 0, &errorText);
}

bool ExecuteCacheBatch(const std::vector<CacheRow>& rows) {
  // An empty batch touches neither the lock nor the database.
  if (rows.empty()) {
    return true;
  }
  for (int attempt = 1;; ++attempt) {
    std::string errorText;
    if (InsertRows(rows, errorText)) {
      return true;
    }
    // Written after g_cacheDbLock was left.
    AppendErrorLogLine(GetRunDirectory() + "\\" + g_cachePath + "-->" + RowPaths(rows) +
                       "-->写入错误：" + errorText + "\r\n\r\n");
    // Gives up after the tenth failed try, on a stop request, or when the 5 ms wait returns
    // anything but 1. That makes at most ten tries, nine pauses and ten log entries.
    if (attempt == kBatchTries || RenameStopRequested() ||
        WaitPumpingMessages(kBatchRetryMs, kWaitMilliseconds, RenameStopRequested) != 1) {
      return false;
    }
  }
}
