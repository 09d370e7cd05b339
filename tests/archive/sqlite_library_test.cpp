// The table of SQLite's functions, which the archive loads when it first opens
// one. This test links the library itself: every entry must be the very
// function its type says, or a call through it goes astray.
#include "archive/sqlite_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/library_table.h"

namespace wx {
namespace {

using test::entry;

TEST(SqliteLibrary, EachEntryIsTheFunctionOfItsName) {
  loadSqlite();
  loadSqlite();  // loaded once; a second call is free
  const std::vector<test::TableEntry> entries = {
      entry(sqlite.open_v2, &sqlite3_open_v2),
      entry(sqlite.close, &sqlite3_close),
      entry(sqlite.close_v2, &sqlite3_close_v2),
      entry(sqlite.errmsg, &sqlite3_errmsg),
      entry(sqlite.errstr, &sqlite3_errstr),
      entry(sqlite.extended_errcode, &sqlite3_extended_errcode),
      entry(sqlite.extended_result_codes, &sqlite3_extended_result_codes),
      entry(sqlite.exec, &sqlite3_exec),
      entry(sqlite.free, &sqlite3_free),
      entry(sqlite.last_insert_rowid, &sqlite3_last_insert_rowid),
      entry(sqlite.changes, &sqlite3_changes),
      entry(sqlite.get_autocommit, &sqlite3_get_autocommit),
      entry(sqlite.prepare_v3, &sqlite3_prepare_v3),
      entry(sqlite.finalize, &sqlite3_finalize),
      entry(sqlite.reset, &sqlite3_reset),
      entry(sqlite.step, &sqlite3_step),
      entry(sqlite.bind_int64, &sqlite3_bind_int64),
      entry(sqlite.bind_double, &sqlite3_bind_double),
      entry(sqlite.bind_text, &sqlite3_bind_text),
      entry(sqlite.bind_null, &sqlite3_bind_null),
      entry(sqlite.column_type, &sqlite3_column_type),
      entry(sqlite.column_int64, &sqlite3_column_int64),
      entry(sqlite.column_double, &sqlite3_column_double),
      entry(sqlite.column_text, &sqlite3_column_text),
      entry(sqlite.column_bytes, &sqlite3_column_bytes),
  };
  test::expectEachEntryLinked(entries);
}

}  // namespace
}  // namespace wx
