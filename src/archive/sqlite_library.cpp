/*
 * Loads SQLite's functions from the shared library at run time into one table, which the rest of
 * the archive reads through a constant reference. The table is all zeros until loadSqlite
 * succeeds, so that call comes before any use.
 */
#include "archive/sqlite_library.h"

#include "archive/sqlite.h"
#include "os/dynamic_library.h"

namespace wx {
namespace {

constexpr const char* kNames[] = {
    "sqlite3_open_v2",
    "sqlite3_close",
    "sqlite3_close_v2",
    "sqlite3_errmsg",
    "sqlite3_errstr",
    "sqlite3_extended_errcode",
    "sqlite3_extended_result_codes",
    "sqlite3_exec",
    "sqlite3_free",
    "sqlite3_last_insert_rowid",
    "sqlite3_changes",
    "sqlite3_get_autocommit",
    "sqlite3_prepare_v3",
    "sqlite3_finalize",
    "sqlite3_reset",
    "sqlite3_step",
    "sqlite3_bind_int64",
    "sqlite3_bind_double",
    "sqlite3_bind_text",
    "sqlite3_bind_null",
    "sqlite3_column_type",
    "sqlite3_column_int64",
    "sqlite3_column_double",
    "sqlite3_column_text",
    "sqlite3_column_bytes",
};

SqliteLibrary table{};

}  // namespace

const SqliteLibrary& sqlite = table;

void loadSqlite() {
  // Set once, even when threads race; a failure is remembered and thrown again at each later call.
  static const std::string failure = loadTable(kSqliteSoname, "libsqlite3-0", table, kNames);
  if (!failure.empty()) throw ArchiveError(failure, false);
}

}  // namespace wx
