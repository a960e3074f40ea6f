/*
 * Turns a scene's favicon entries into SQLite stores on the simulated disk and reports each icon
 * together with the place it was written to. writeStores picks the browser's folder and runs the
 * Safari 11 writer, then the Safari 10 writer, for the stores the scene gives. Both writers first
 * group the entries by identical image bytes, then fill their tables inside one transaction
 * through StoreFile. StoreFile keeps the first database error and skips the statements after it,
 * so a writer asks for the error once, at its end.
 */
#include "host/StoreWriting.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <unordered_map>

#include "host/IconDrawing.h"
#include "platform/crypto/CommonDigest.h"

namespace host {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// COMMIT is skipped like any other statement once an error is kept. Closing the connection then
// rolls the open transaction back: tables created before BEGIN stay, without rows.
class StoreFile {
 public:
  StoreFile(sim::Mac& mac, const std::string& macPath) : path_(macPath) {
    mac.disk().createDirectories(macPath.substr(0, macPath.rfind('/')));
    // A store left by an earlier run of the same output folder is replaced, not added to.
    std::error_code ignored;
    std::filesystem::remove(mac.disk().hostPath(macPath), ignored);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(macPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error_ = db ? sqlite3_errmsg(db) : "cannot open";
    }
    // Taken over even when opening failed, because SQLite usually hands back a handle that must
    // still be closed.
    db_.reset(db);
    execute("PRAGMA journal_mode=DELETE");
  }

  void execute(const std::string& sql) {
    if (!error_.empty()) return;
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) error_ = sqlite3_errmsg(db_.get());
  }

  // Binds texts, integers (`std::int64_t`) and blobs (byte vectors) by position.
  template <class... Values>
  void insert(const std::string& sql, const Values&... values) {
    if (!error_.empty()) return;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_.get());
      return;
    }
    std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
    // The comma fold below runs left to right, so the first value goes to parameter 1 and the
    // second to parameter 2, in step with the question marks in the SQL.
    int position = 0;
    (bind(raw, ++position, values), ...);
    if (sqlite3_step(raw) != SQLITE_DONE) error_ = sqlite3_errmsg(db_.get());
  }

  std::string error() const { return error_.empty() ? "" : path_ + ": " + error_; }

 private:
  static void bind(sqlite3_stmt* s, int position, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive this call.
    sqlite3_bind_text(s, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  static void bind(sqlite3_stmt* s, int position, std::int64_t value) { sqlite3_bind_int64(s, position, value); }
  static void bind(sqlite3_stmt* s, int position, const std::vector<std::uint8_t>& bytes) {
    sqlite3_bind_blob(s, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }

  std::string path_;
  Database db_;
  std::string error_;
};

std::vector<std::uint8_t> iconBytes(const SceneIcon& icon) {
  return icon.bytes ? *icon.bytes : letterIconPNG(icon.color, icon.letter);
}

std::string md5Hex(std::string_view text, bool upper) {
  unsigned char digest[CC_MD5_DIGEST_LENGTH];
  CC_MD5(text.data(), static_cast<CC_LONG>(text.size()), digest);
  std::string hex;
  for (unsigned char byte : digest) {
    // Room for two hex digits and the closing NUL. The byte is unsigned, so 0x0A gives "0A" and
    // 0xF3 gives "F3", and the whole digest becomes 32 characters.
    char piece[3];
    std::snprintf(piece, sizeof piece, upper ? "%02X" : "%02x", byte);
    hex += piece;
  }
  return hex;
}

// Safari names icons by UUID; the host derives one from the icon's bytes, so a run is repeatable.
std::string uuidFor(const std::vector<std::uint8_t>& bytes) {
  // The 32 digits are cut at 8, 12, 16 and 20, which leaves groups of 8, 4, 4, 4 and 12. Equal
  // bytes give equal uuids, so the UNIQUE uuid column relies on groupByIcon having merged equal
  // icons.
  std::string hex = md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// The store's entries grouped by icon, in the order the icons first appear.
std::vector<StoredIcon> groupByIcon(const std::vector<SceneStoreEntry>& entries) {
  std::vector<StoredIcon> icons;
  // Keyed by the bytes as text: GCC 12 at -O3 misreads the inlined comparison of byte vectors
  // as an overlong memcmp.
  std::unordered_map<std::string, std::size_t> indexOf;
  for (const auto& entry : entries) {
    auto bytes = iconBytes(entry.icon);
    // The index offered is the size before the push, which is where a new icon lands; for known
    // bytes emplace keeps the earlier index. Images A, B, A give two icons: A with the first and
    // third address, B with the second.
    auto [it, added] = indexOf.emplace(std::string(bytes.begin(), bytes.end()), icons.size());
    if (added) icons.push_back({"", false, std::move(bytes), {}});
    icons[it->second].urls.push_back(entry.url);
  }
  return icons;
}

// Links rows and files by uuid: the row stores the uuid itself, the file is named by its hash. An
// address may occur only once in the entries, since page_url.url is UNIQUE and a repeat ends as an
// error. On failure `out` may already hold some icons.
std::string writeSafari11(sim::Mac& mac, const std::string& folder, const std::vector<SceneStoreEntry>& entries,
                          std::vector<StoredIcon>& out) {
  const std::string cache = folder + "/Favicon Cache";
  const std::string iconFolder = cache + "/favicons/";
  std::error_code ignored;
  // StoreFile replaces only the database, so icon files of an earlier run would otherwise stay
  // behind without a row.
  std::filesystem::remove_all(mac.disk().hostPath(iconFolder), ignored);
  if (!mac.disk().createDirectories(iconFolder)) return iconFolder + ": cannot be made";
  StoreFile db(mac, cache + "/favicons.db");
  db.execute("CREATE TABLE page_url (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT, url TEXT NOT NULL UNIQUE)");
  db.execute(
      "CREATE TABLE icon_info (uuid TEXT NOT NULL UNIQUE, url TEXT, timestamp REAL, width INTEGER, height INTEGER, "
      "has_generated_representations INTEGER)");
  // One transaction: a journal sync per row would make large stores take minutes.
  db.execute("BEGIN");
  for (auto& icon : groupByIcon(entries)) {
    const std::string uuid = uuidFor(icon.bytes);
    icon.source = iconFolder + safari11IconFileName(uuid);
    if (!mac.disk().writeFileAtomically(
            icon.source, std::string_view(reinterpret_cast<const char*>(icon.bytes.data()), icon.bytes.size()))) {
      return icon.source + ": cannot be written";
    }
    db.insert("INSERT INTO icon_info (uuid, url, timestamp, width, height, has_generated_representations) "
              "VALUES (?, ?, 0, 0, 0, 0)",
              uuid, icon.urls.front());
    for (const auto& url : icon.urls) db.insert("INSERT INTO page_url (uuid, url) VALUES (?, ?)", uuid, url);
    out.push_back(std::move(icon));
  }
  db.execute("COMMIT");
  return db.error();
}

// The images are blobs in the database, so the icons all report the same `source`, and their
// addresses tell them apart.
std::string writeSafari10(sim::Mac& mac, const std::string& folder, const std::vector<SceneStoreEntry>& entries,
                          std::vector<StoredIcon>& out) {
  const std::string path = folder + "/WebpageIcons.db";
  StoreFile db(mac, path);
  db.execute("CREATE TABLE IconInfo (iconID INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE, stamp INTEGER)");
  db.execute("CREATE TABLE IconData (iconID INTEGER NOT NULL UNIQUE, data BLOB)");
  db.execute("CREATE TABLE PageURL (url TEXT NOT NULL UNIQUE, iconID INTEGER NOT NULL)");
  std::int64_t iconID = 0;
  db.execute("BEGIN");
  for (auto& icon : groupByIcon(entries)) {
    // Counted here and not read back from AUTOINCREMENT, so one id, starting at 1, joins the three
    // tables.
    ++iconID;
    icon.source = path;
    icon.inDatabase = true;
    db.insert("INSERT INTO IconInfo (iconID, url, stamp) VALUES (?, ?, 0)", iconID, icon.urls.front());
    db.insert("INSERT INTO IconData (iconID, data) VALUES (?, ?)", iconID, icon.bytes);
    for (const auto& url : icon.urls) db.insert("INSERT INTO PageURL (url, iconID) VALUES (?, ?)", url, iconID);
    out.push_back(std::move(icon));
  }
  db.execute("COMMIT");
  return db.error();
}

}  // namespace

// An identifier other than Safari Technology Preview's, even an unknown one, gets the plain Safari
// folder.
std::string safariDataFolder(std::string_view homeDirectory, std::string_view bundleIdentifier) {
  return std::string(homeDirectory) + "/Library/" +
         (bundleIdentifier == sim::kSafariTechnologyPreviewBundleIdentifier ? "SafariTechnologyPreview" : "Safari");
}

std::string safari11IconFileName(const std::string& uuid) { return md5Hex(uuid, true); }

// A browser may have both stores, one or none; with none, nothing is written and the result is
// empty. A failure in the first store keeps the second from being written.
std::string writeStores(sim::Mac& mac, const SceneBrowser& browser, std::vector<StoredIcon>& icons) {
  const std::string folder = safariDataFolder(mac.homeDirectory(), browser.bundleIdentifier);
  if (browser.safari11) {
    if (auto error = writeSafari11(mac, folder, *browser.safari11, icons); !error.empty()) return error;
  }
  if (browser.safari10) {
    if (auto error = writeSafari10(mac, folder, *browser.safari10, icons); !error.empty()) return error;
  }
  return {};
}

}  // namespace host
