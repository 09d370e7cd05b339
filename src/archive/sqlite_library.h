// SQLite, loaded when an archive is first opened rather than at every start:
// a start that ends at the dialog, --version or --no-archive never needs it.
// The header gives the types and constants; each function archive/sqlite.cpp
// calls is looked up once into the table.
#pragma once

#include <sqlite3.h>

namespace wx {

// The library as the package libsqlite3-0 installs it.
inline constexpr const char* kSqliteSoname = "libsqlite3.so.0";

// Named as the library names them without "sqlite3_": sqlite.step(s) calls
// sqlite3_step(s).
struct SqliteLibrary {
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_close_v2) close_v2;
  decltype(&sqlite3_errmsg) errmsg;
  decltype(&sqlite3_errstr) errstr;
  decltype(&sqlite3_extended_errcode) extended_errcode;
  decltype(&sqlite3_extended_result_codes) extended_result_codes;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_free) free;
  decltype(&sqlite3_last_insert_rowid) last_insert_rowid;
  decltype(&sqlite3_changes) changes;
  decltype(&sqlite3_get_autocommit) get_autocommit;
  decltype(&sqlite3_prepare_v3) prepare_v3;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_reset) reset;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_bind_double) bind_double;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_bind_null) bind_null;
  decltype(&sqlite3_column_type) column_type;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_column_double) column_double;
  decltype(&sqlite3_column_text) column_text;
  decltype(&sqlite3_column_bytes) column_bytes;
};

// Loads the library once, by whichever thread comes first. Throws
// ArchiveError, one line naming the Debian package, where it cannot.
void loadSqlite();

// The functions; filled by loadSqlite(), to be called only after it.
extern const SqliteLibrary& sqlite;

}  // namespace wx
