#pragma once
// SQLite sees the simulated disk: a VFS that wraps the default unix VFS and maps every macOS path
// into the current Mac's disk, registered as SQLite's default. The store code opens
// "/Users/alex/Library/Safari/favicons.db" with the plain `sqlite3_open_v2`; journal, WAL and
// shared-memory files are named after the mapped path, so they land beside the database.

namespace sim {

// Idempotent. With no current Mac, paths pass through unchanged.
void registerSqliteVfs();

}  // namespace sim
