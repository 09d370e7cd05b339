/*
 * Wraps SQLite connections, statements and transactions in objects that release what they hold,
 * and sends failed result codes through Database::fail, which throws them as ArchiveError. All
 * calls go through the function table that the Database constructor loads, so a Database is opened
 * before anything else is used. Statement and Transaction refer back to their Database object,
 * which must outlive them.
 */
#include "archive/sqlite.h"

#include <utility>

#include "archive/sqlite_library.h"

namespace wx {

Database::Database(const std::string& path, Access access) : path_(path) {
  loadSqlite();
  const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // Each connection is used by one thread at a time: no mutexes of SQLite's.
  const int rc = sqlite.open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite may hand out a connection even when opening fails. Its message is read before it is
  // closed, and it is closed here because no destructor runs after a constructor throws.
  if (rc != SQLITE_OK) {
    const std::string reason = db_ ? sqlite.errmsg(db_) : sqlite.errstr(rc);
    sqlite.close(db_);
    db_ = nullptr;
    throw ArchiveError(path + ": " + reason, rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT);
  }
  sqlite.extended_result_codes(db_, 1);
}

Database::~Database() {
  // With close_v2 a connection that still has statements lingers until the last is finalized;
  // plain close would refuse.
  if (db_) sqlite.close_v2(db_);
}

// Statements point to the Database object, not to its handle, so a move does not take them along:
// prepare them after the move.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite.close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

void Database::fail(int code, std::string_view what) const {
  // Extended codes carry the primary one in their low byte: 517, a kind of busy, gives 5,
  // SQLITE_BUSY.
  const int primary = code & 0xff;
  std::string reason = db_ ? sqlite.errmsg(db_) : sqlite.errstr(code);
  // An error message of an earlier call may still stand; the code is this one's.
  if (db_ && (sqlite.extended_errcode(db_) & 0xff) != primary) reason = sqlite.errstr(code);
  std::string message = path_ + ": ";
  if (!what.empty()) message += std::string(what) + ": ";
  throw ArchiveError(message + reason, primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT);
}

void Database::execute(std::string_view sql) {
  // exec needs a terminating zero, which a view need not have.
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite.exec(db_, text.c_str(), nullptr, nullptr, &error);
  // Freed before fail can throw; fail takes its message from the connection instead.
  sqlite.free(error);
  if (rc != SQLITE_OK) fail(rc);
}

std::optional<std::int64_t> Database::queryInteger(std::string_view sql) {
  Statement s(*this, sql);
  // An SQL NULL counts as no value: MAX over an empty table returns one row holding NULL.
  if (!s.step() || s.isNull(0)) return std::nullopt;
  return s.integer(0);
}

std::int64_t Database::lastInsertId() const { return sqlite.last_insert_rowid(db_); }

int Database::changes() const { return sqlite.changes(db_); }

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
  const int rc = sqlite.prepare_v3(db.handle(), sql.data(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) db.fail(rc);
}

Statement::~Statement() {
  if (stmt_) sqlite.finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite.finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

// A statement left on a row must be reset first, or SQLite refuses the binding.
Statement& Statement::bind(int index, std::int64_t value) {
  if (const int rc = sqlite.bind_int64(stmt_, index, value); rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (const int rc = sqlite.bind_double(stmt_, index, value); rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may go before the
  // statement runs.
  const int rc = sqlite.bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
  if (const int rc = sqlite.bind_null(stmt_, index); rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite.step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // Reset at the end, so the statement takes new bindings at once.
  sqlite.reset(stmt_);
  if (rc == SQLITE_DONE) return false;
  // fail does not return, so no path leaves without a value.
  db_->fail(rc);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() { sqlite.reset(stmt_); }

bool Statement::isNull(int column) const { return sqlite.column_type(stmt_, column) == SQLITE_NULL; }

// NULL reads as 0 here; optionalInteger tells the two apart.
std::int64_t Statement::integer(int column) const { return sqlite.column_int64(stmt_, column); }

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

double Statement::real(int column) const { return sqlite.column_double(stmt_, column); }

std::string Statement::text(int column) const {
  // The text is fetched before its length, as fetching may convert the value and change its byte
  // count.
  const auto* p = reinterpret_cast<const char*>(sqlite.column_text(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite.column_bytes(stmt_, column))) : std::string();
}

// Autocommit is off while a transaction is open, which is how an outer one is noticed. Savepoints
// may share a name, the innermost being meant, so transactions must end in reverse order.
Transaction::Transaction(Database& db, bool immediate) : db_(db), nested_(sqlite.get_autocommit(db.handle()) == 0) {
  if (nested_) {
    db_.execute("SAVEPOINT nested");
  } else {
    db_.execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  }
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    // ROLLBACK TO undoes the work but keeps the savepoint, hence the RELEASE.
    db_.execute(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
  } catch (...) {
    // A failed rollback leaves SQLite to roll back itself when the file is next opened.
  }
}

void Transaction::commit() {
  db_.execute(nested_ ? "RELEASE nested" : "COMMIT");
  // Reached only on success: after a failed COMMIT the destructor still rolls back.
  open_ = false;
}

}  // namespace wx
