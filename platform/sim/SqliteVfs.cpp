#include "platform/sim/SqliteVfs.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/sim/Mac.h"

namespace sim {

namespace {

sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs mappingVfs;

// SQLite asks for the full path name once per opened database and derives every side file's name
// from the answer, so mapping here is enough for all of them.
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  Mac* mac = Mac::currentOrNull();
  const std::string mapped = mac ? mac->disk().hostPath(name).string() : std::string(name);
  return unixVfs->xFullPathname(unixVfs, mapped.c_str(), size, out);
}

}  // namespace

void registerSqliteVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // No bulk page-cache allocation per cache: every statement that needs a temporary b-tree
    // (an OR of two terms does) would otherwise take and free 85 KB, which glibc hands back to
    // the kernel each time, so each statement paid for fresh zeroed pages. Only possible before
    // SQLite initialises; a host that used SQLite before making a Mac keeps its settings.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    unixVfs = sqlite3_vfs_find("unix");
    if (!unixVfs) {
      std::fputs("platform: SQLite has no unix VFS to wrap\n", stderr);
      std::abort();
    }
    // A copy keeps the unix VFS's own data, so its other operations work unchanged on ours.
    mappingVfs = *unixVfs;
    mappingVfs.pNext = nullptr;
    mappingVfs.zName = "tablanternworks-mac";
    mappingVfs.xFullPathname = fullPathname;
    if (sqlite3_vfs_register(&mappingVfs, 1) != SQLITE_OK) {
      std::fputs("platform: cannot register the SQLite VFS of the simulated Mac\n", stderr);
      std::abort();
    }
  });
}

}  // namespace sim
