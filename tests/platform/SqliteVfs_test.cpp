/*
 * Uses the ordinary SQLite calls with Mac paths and checks that the files end up inside the
 * simulated disk. Databases are opened without naming a VFS, so SQLite's default one has to do the
 * mapping, and hostPath() then tells where the file should be on the host. Side files, failed
 * opens and paths with ".." are checked the same way.
 */
#include "platform/sim/SqliteVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "tests/support/SimulatedMac.h"

namespace {

namespace fs = std::filesystem;

class SqliteVfsTest : public testing_support::SimulatedMacTest {
 protected:
  // Returns null on failure. SQLite can hand out a connection even when opening fails, so it is
  // closed here as well; closing a null one does nothing. A connection that is returned belongs to
  // the caller.
  sqlite3* open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    return db;
  }
  void exec(sqlite3* db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  bool onDisk(const std::string& macPath) { return fs::exists(mac().disk().hostPath(macPath)); }
};

TEST_F(SqliteVfsTest, AMacPathOpensTheFileInsideTheSimulatedDisk) {
  const std::string path = "/Users/alex/Library/Safari/WebpageIcons.db";
  // SQLite creates a missing database file but not the folders above it.
  mac().disk().createDirectories("/Users/alex/Library/Safari");
  sqlite3* writer = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(writer);
  exec(writer, "CREATE TABLE t (x); INSERT INTO t VALUES (42)");
  sqlite3_close_v2(writer);
  EXPECT_TRUE(onDisk(path));
  EXPECT_FALSE(fs::exists(path));  // the host's own /Users is untouched

  sqlite3* reader = open(path, SQLITE_OPEN_READONLY);
  ASSERT_TRUE(reader);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT x FROM t", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 42);
  // An unfinalized statement would keep the connection alive after sqlite3_close_v2().
  sqlite3_finalize(statement);
  // Called directly because exec() expects success, and here the write has to be refused.
  EXPECT_EQ(sqlite3_exec(reader, "INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
            SQLITE_READONLY);
  sqlite3_close_v2(reader);
}

TEST_F(SqliteVfsTest, AReadOnlyOpenOfAMissingFileFailsAndCreatesNothing) {
  mac().disk().createDirectories("/Users/alex/Library/Safari");
  // Covers a missing file in an existing folder, then a missing folder. Neither attempt may leave
  // anything behind.
  EXPECT_FALSE(open("/Users/alex/Library/Safari/favicons.db", SQLITE_OPEN_READONLY));
  EXPECT_FALSE(open("/Users/alex/Library/Nowhere/favicons.db", SQLITE_OPEN_READONLY));
  EXPECT_TRUE(fs::is_empty(mac().disk().hostPath("/Users/alex/Library/Safari")));
  EXPECT_FALSE(onDisk("/Users/alex/Library/Nowhere"));
}

TEST_F(SqliteVfsTest, JournalAndWalFilesLandBesideTheMappedDatabase) {
  const struct {
    const char* mode;
    std::vector<const char*> sideFiles;  // present while a write transaction is open
  } cases[] = {
      {"PRAGMA journal_mode=DELETE", {"-journal"}},
      {"PRAGMA journal_mode=WAL", {"-wal", "-shm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode gets its own file, since WAL mode is stored in the database and would carry over
    // to the next case.
    const std::string path = std::string("/Users/alex/Library/Safari/") +
                             (c.sideFiles.size() == 1 ? "rollback.db" : "wal.db");
    mac().disk().createDirectories("/Users/alex/Library/Safari");
    sqlite3* db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    exec(db, c.mode);
    // The transaction is left open on purpose: in DELETE mode the journal disappears at the
    // commit, so the side files have to be checked before it.
    exec(db, "CREATE TABLE t (x); BEGIN; INSERT INTO t VALUES (zeroblob(100000))");
    for (const char* suffix : c.sideFiles) EXPECT_TRUE(onDisk(path + suffix)) << suffix;
    exec(db, "COMMIT");
    sqlite3_close_v2(db);
  }
}

TEST_F(SqliteVfsTest, DotDotStaysInsideTheDisk) {
  // The parent of the root is the root itself, so the three ".." lead nowhere and the file lands
  // directly in the disk's root folder.
  sqlite3* db = open("/../../../escape.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(db);
  exec(db, "CREATE TABLE t (x)");
  sqlite3_close_v2(db);
  EXPECT_TRUE(fs::exists(mac().disk().root() / "escape.db"));
}

}  // namespace
