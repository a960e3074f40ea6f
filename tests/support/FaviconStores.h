#pragma once
// Safari's favicon stores written into the simulated Mac's disk by macOS path, as Safari lays
// them out. Columns are declared without type affinity, so a wrongly typed value stays wrong; the
// databases use the rollback journal, so an open exclusive transaction really locks readers out.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/IconImages.h"

namespace testing_support {

struct Blob {
  Bytes bytes;
};
using SQLValue = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;

class FixtureDatabase {
 public:
  // Creates the database (and its folder) with `schema`, one statement a line.
  FixtureDatabase(const std::string& macPath, const std::vector<std::string>& schema);
  FixtureDatabase(const FixtureDatabase&) = delete;
  FixtureDatabase& operator=(const FixtureDatabase&) = delete;
  virtual ~FixtureDatabase();

  void execute(std::string_view sql);
  void insert(std::string_view table, const std::vector<SQLValue>& values);

 private:
  sqlite3* db_ = nullptr;
};

// ~/Library/Safari/WebpageIcons.db with PageURL(url, iconID) and IconData(iconID, data).
class Safari10Store : public FixtureDatabase {
 public:
  static std::string defaultPath();
  explicit Safari10Store(const std::string& macPath = defaultPath());
  void addPage(const std::string& url, SQLValue iconID) {
    insert("PageURL", {url, std::move(iconID)});
  }
  void addIcon(SQLValue iconID, SQLValue data) {
    insert("IconData", {std::move(iconID), std::move(data)});
  }
};

// <browser folder>/Favicon Cache/favicons.db with page_url(url, uuid), and the icon folder.
class Safari11Store : public FixtureDatabase {
 public:
  // "Safari" or "SafariTechnologyPreview" under ~/Library.
  static std::string dataFolder(const std::string& browser = "Safari");
  explicit Safari11Store(const std::string& browser = "Safari", bool makeIconFolder = true);

  void addPage(const std::string& url, SQLValue uuid) {
    insert("page_url", {url, std::move(uuid)});
  }
  // Writes the icon file of `uuid`: named by the upper-case MD5 of the identifier.
  void addIconFile(const std::string& uuid, const Bytes& bytes);
  std::string iconFolder() const { return iconFolder_; }
  static std::string iconFileName(const std::string& uuid);

 private:
  std::string iconFolder_;
};

}  // namespace testing_support
