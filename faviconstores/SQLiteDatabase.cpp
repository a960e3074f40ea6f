/*
 * Wraps SQLite connections and statements so that their destructors release the handles. A
 * statement is prepared on a connection, bound from position 1, stepped row by row and read by
 * column from 0. Column reads concern the current row, so they come after a step that returned
 * true.
 */
#include "faviconstores/SQLiteDatabase.h"

#include <utility>

#include "platform/foundation/UTF8Repair.h"

std::unique_ptr<SQLiteConnection> SQLiteConnection::openReadOnly(const std::string& path) {
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (result != SQLITE_OK) {
    sqlite3_close_v2(db);  // a failed open may still hand back a handle
    return nullptr;
  }
  return std::unique_ptr<SQLiteConnection>(new SQLiteConnection(db));
}

SQLiteConnection::~SQLiteConnection() { sqlite3_close_v2(db_); }

void SQLiteConnection::traceStatements(std::function<void(std::string_view sql)> onStatement) {
  onStatement_ = std::move(onStatement);
  // SQLite keeps `this` as the callback's context, so the connection object must stay at its
  // address while it is open.
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) -> int {
        auto* self = static_cast<SQLiteConnection*>(context);
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        // The expanded text is null when memory runs out; otherwise it belongs to SQLite's
        // allocator, hence sqlite3_free, which accepts null.
        if (expanded && self->onStatement_) self->onStatement_(expanded);
        sqlite3_free(expanded);
        return 0;
      },
      this);
}

std::optional<SQLiteStatement> SQLiteStatement::prepare(const SQLiteConnection& connection,
                                                        std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) != SQLITE_OK ||
      !statement) {
    // Empty SQL prepares without an error but yields no statement, and counts as a failure here.
    // Finalizing null does nothing.
    sqlite3_finalize(statement);
    return std::nullopt;
  }
  return SQLiteStatement(statement);
}

// The source is left holding null, so the handle is finalized once, by the new owner.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

void SQLiteStatement::bind(int position, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end before the first
  // step.
  sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void SQLiteStatement::bind(int position, std::int64_t value) {
  sqlite3_bind_int64(statement_, position, value);
}

bool SQLiteStatement::step() { return sqlite3_step(statement_) == SQLITE_ROW; }

int SQLiteStatement::columnType(int column) const {
  return sqlite3_column_type(statement_, column);
}

std::int64_t SQLiteStatement::columnInt64(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SQLiteStatement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Asked for after the text, because reading the text may convert the value and change its byte
  // count.
  const int length = sqlite3_column_bytes(statement_, column);
  return repairedUTF8(std::string_view(text ? text : "", static_cast<std::size_t>(length)));
}

// The span points into SQLite's own memory and holds only until the next step or the end of the
// statement.
std::span<const std::uint8_t> SQLiteStatement::columnBlob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int length = sqlite3_column_bytes(statement_, column);
  if (!bytes || length <= 0) return {};
  return {bytes, static_cast<std::size_t>(length)};
}
