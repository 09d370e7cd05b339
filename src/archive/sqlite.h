// The few things the archive asks of SQLite, with its errors as exceptions
// that name the archive's file. Only sqlite.cpp and the library's table
// (sqlite_library.h) include sqlite3.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace wx {

// A failure of the archive: "<file>: <reason>". damaged() tells a file that
// is not a database, or one SQLite found corrupt, from a failure that may pass
// (a full disk, a lock held too long).
class ArchiveError : public PlatformError {
 public:
  ArchiveError(const std::string& message, bool damaged) : PlatformError(message), damaged_(damaged) {}
  bool damaged() const { return damaged_; }

 private:
  bool damaged_;
};

class Database;

// One prepared statement; bind from 1, columns from 0.
class Statement {
 public:
  Statement() = default;
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::int64_t>& value);
  Statement& bindNull(int index);

  // The next row: true while there is one. At the end (and on an error) the
  // statement is reset, ready for new bindings. Throws ArchiveError.
  bool step();
  // Runs a statement that returns no rows (or whose rows are not wanted).
  void run();
  // Back to the start, the bindings kept: for a query left before its end.
  void reset();

  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;
  double real(int column) const;
  std::string text(int column) const;

 private:
  Database* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  enum class Access { ReadWrite, ReadOnly };
  Database() = default;
  // Opens (ReadWrite: creates) the file. Throws ArchiveError.
  Database(const std::string& path, Access access);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }
  // Statements without results, one or several separated by ";".
  void execute(std::string_view sql);
  // The first column of the first row of a query, or none.
  std::optional<std::int64_t> queryInteger(std::string_view sql);
  std::int64_t lastInsertId() const;
  int changes() const;

  // Throws the ArchiveError for SQLite's result code, naming the file.
  [[noreturn]] void fail(int code, std::string_view what = {}) const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

// A transaction that is rolled back unless committed. Within another one it
// is a savepoint: its work is kept or dropped with the outer transaction.
class Transaction {
 public:
  // immediate: takes the write lock at once, so a busy archive is found before
  // any work is done.
  explicit Transaction(Database& db, bool immediate = true);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool nested_;
  bool open_ = true;
};

}  // namespace wx
