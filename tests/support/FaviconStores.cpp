/*
 * Builds SQLite databases and icon files that stand in for Safari's favicon stores. The base class
 * opens the connection, creates the tables and owns the handle until destruction; the two stores
 * add only their paths, table layouts and icon files. Any SQLite error ends the test program
 * through fail, so callers get no error to handle. Paths start at the home folder of the current
 * simulated Mac, which must therefore exist before a store is made.
 */
#include "tests/support/FaviconStores.h"

#include <cstdio>
#include <cstdlib>

#include "platform/crypto/CommonDigest.h"
#include "platform/sim/Mac.h"

namespace testing_support {

namespace {
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  // The precision argument is needed because a string_view need not end in a null character.
  std::fprintf(stderr, "fixture database: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
               db ? sqlite3_errmsg(db) : "no connection");
  std::abort();
}

std::string home() { return sim::Mac::current().homeDirectory(); }
}  // namespace

FixtureDatabase::FixtureDatabase(const std::string& macPath,
                                 const std::vector<std::string>& schema) {
  // SQLite creates a missing file but not its folders, so "/a/b/x.db" first needs "/a/b". A path
  // without a slash has no folder to make.
  auto slash = macPath.rfind('/');
  if (slash != std::string::npos)
    sim::Mac::current().disk().createDirectories(macPath.substr(0, slash));
  if (sqlite3_open_v2(macPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    fail(db_, macPath);
  }
  execute("PRAGMA journal_mode=DELETE");
  for (const auto& statement : schema) execute(statement);
}

FixtureDatabase::~FixtureDatabase() { sqlite3_close_v2(db_); }

void FixtureDatabase::execute(std::string_view sql) {
  // sqlite3_exec needs null-terminated text, which a string_view doesn't promise.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db_, sql);
}

// Values are bound to placeholders, so quotes or raw bytes in them need no escaping. Three values
// give "VALUES (?, ?, ?)", and their number must match the table's columns. The table name goes
// into the SQL as it stands, since SQLite can't bind names.
void FixtureDatabase::insert(std::string_view table, const std::vector<SQLValue>& values) {
  std::string sql = "INSERT INTO " + std::string(table) + " VALUES (";
  for (std::size_t i = 0; i < values.size(); ++i) sql += i == 0 ? "?" : ", ?";
  sql += ")";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail(db_, sql);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // SQLite counts parameters from 1, the vector from 0.
    const int position = static_cast<int>(i) + 1;
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            sqlite3_bind_null(statement, position);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            sqlite3_bind_int64(statement, position, value);
          } else if constexpr (std::is_same_v<T, std::string>) {
            sqlite3_bind_text(statement, position, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
          } else {
            sqlite3_bind_blob(statement, position, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
          }
        },
        values[i]);
  }
  // An INSERT returns no rows, so a single step finishes it and anything but SQLITE_DONE is a
  // failure.
  if (sqlite3_step(statement) != SQLITE_DONE) fail(db_, sql);
  sqlite3_finalize(statement);
}

std::string Safari10Store::defaultPath() { return home() + "/Library/Safari/WebpageIcons.db"; }

Safari10Store::Safari10Store(const std::string& macPath)
    : FixtureDatabase(
          macPath, {"CREATE TABLE PageURL (url, iconID)", "CREATE TABLE IconData (iconID, data)"}) {
}

std::string Safari11Store::dataFolder(const std::string& browser) {
  return home() + "/Library/" + browser;
}

Safari11Store::Safari11Store(const std::string& browser, bool makeIconFolder)
    : FixtureDatabase(dataFolder(browser) + "/Favicon Cache/favicons.db",
                      {"CREATE TABLE page_url (url, uuid)"}),
      iconFolder_(dataFolder(browser) + "/Favicon Cache/favicons/") {
  if (makeIconFolder) sim::Mac::current().disk().createDirectories(iconFolder_);
}

// Each of the 16 digest bytes becomes two hex digits, giving 32 characters; the padding keeps byte
// 0x0a as "0A" rather than "A".
std::string Safari11Store::iconFileName(const std::string& uuid) {
  unsigned char digest[CC_MD5_DIGEST_LENGTH];
  CC_MD5(uuid.data(), static_cast<CC_LONG>(uuid.size()), digest);
  std::string name;
  for (unsigned char byte : digest) {
    char piece[3];
    std::snprintf(piece, sizeof piece, "%02X", byte);
    name += piece;
  }
  return name;
}

void Safari11Store::addIconFile(const std::string& uuid, const Bytes& bytes) {
  sim::Mac::current().disk().writeFileAtomically(
      iconFolder_ + iconFileName(uuid),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace testing_support
