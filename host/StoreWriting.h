#pragma once
// Safari's favicon stores written as real files on the simulated Mac's disk, laid out as Safari
// lays them out: Safari 11's "Favicon Cache/favicons.db" (page_url: url, uuid) with one icon
// file per uuid, named by the upper-case MD5 of the uuid, and Safari 10's WebpageIcons.db
// (PageURL: url, iconID; IconData: iconID, data). Pages that share an icon share its entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Scene.h"

namespace host {

// One icon of the scene's stores: where Safari keeps it and the page addresses mapped to it.
struct StoredIcon {
  std::string source;  // macOS path: the icon file, or the database that holds it as a blob
  bool inDatabase = false;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> urls;
};

// ~/Library/Safari or ~/Library/SafariTechnologyPreview.
std::string safariDataFolder(std::string_view homeDirectory, std::string_view bundleIdentifier);
// The icon file's name for a Safari 11 uuid.
std::string safari11IconFileName(const std::string& uuid);

// Writes the browser's stores into the current Mac and adds their icons to `icons`; on failure
// returns a description of what could not be written, else an empty text.
std::string writeStores(sim::Mac& mac, const SceneBrowser& browser, std::vector<StoredIcon>& icons);

}  // namespace host
