#pragma once
// Handles for Safari's databases: a read-only connection and a statement, each released by its
// destructor, and the one way every store runs a statement.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

class SQLiteConnection {
 public:
  // Read-only, never creating a file; nothing when the database cannot be opened.
  static std::unique_ptr<SQLiteConnection> openReadOnly(const std::string& path);
  SQLiteConnection(const SQLiteConnection&) = delete;
  SQLiteConnection& operator=(const SQLiteConnection&) = delete;
  ~SQLiteConnection();

  sqlite3* handle() const { return db_; }

  // Tells `onStatement` every statement as it starts to run, its bound values written in
  // (tests count the statements a lookup runs and read what it bound).
  void traceStatements(std::function<void(std::string_view sql)> onStatement);

 private:
  explicit SQLiteConnection(sqlite3* db) : db_(db) {}

  sqlite3* db_;
  std::function<void(std::string_view)> onStatement_;
};

class SQLiteStatement {
 public:
  // Nothing when the text does not prepare on the connection.
  static std::optional<SQLiteStatement> prepare(const SQLiteConnection& connection,
                                                std::string_view sql);
  SQLiteStatement(SQLiteStatement&& other) noexcept;
  SQLiteStatement& operator=(SQLiteStatement&&) = delete;
  ~SQLiteStatement();

  void bind(int position, std::string_view text);
  void bind(int position, std::int64_t value);
  // True when a row is there; false at the end and on any failure (a busy database included).
  bool step();

  int columnType(int column) const;
  std::int64_t columnInt64(int column) const;
  // Repaired into valid UTF-8: each invalid sequence becomes U+FFFD.
  std::string columnText(int column) const;
  std::span<const std::uint8_t> columnBlob(int column) const;

 private:
  explicit SQLiteStatement(sqlite3_stmt* statement) : statement_(statement) {}
  sqlite3_stmt* statement_;
};

using SQLiteValue = std::variant<std::string_view, std::int64_t>;

// Runs `sql` as every store does: prepare it anew, bind `values` by position, step until column 0
// of a row holds `storageClass` and `take` makes a value of the row. Nothing when preparing or
// stepping fails or the rows run out; the statement is finalized before this returns.
template <class Take>
auto firstColumnValue(const SQLiteConnection& connection, std::string_view sql,
                      std::initializer_list<SQLiteValue> values, int storageClass, Take take)
    -> decltype(take(std::declval<SQLiteStatement&>())) {
  auto statement = SQLiteStatement::prepare(connection, sql);
  if (!statement) return std::nullopt;
  int position = 1;
  for (const auto& value : values) {
    std::visit([&](auto v) { statement->bind(position, v); }, value);
    ++position;
  }
  while (statement->step()) {
    if (statement->columnType(0) != storageClass) continue;
    if (auto result = take(*statement)) return result;
  }
  return std::nullopt;
}
