/*
 * Finds bundles by folder path and answers lookups in them from the simulated disk. Both
 * path-based factories share one process-wide registry keyed by the path without trailing slashes,
 * so the main bundle and a bundle opened by the same path are one object. Resource lookups go to
 * the disk each time, while the information dictionary is read once and kept. Localized strings
 * build on both: the dictionary gives the development region, and the disk shows which language
 * folders exist.
 */
#include "platform/foundation/NSBundle.h"

#include <map>
#include <vector>

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Mac.h"

namespace {

struct BundleRegistryTag;
using BundleRegistry = std::map<std::string, std::shared_ptr<NSBundle>, std::less<>>;

BundleRegistry& registry() {
  return processWide<BundleRegistryTag>([] { return BundleRegistry{}; });
}

// "/Apps/A.app/" and "/Apps/A.app" must give one registry key; the root "/" keeps its only slash.
std::string withoutTrailingSlashes(std::string_view path) {
  std::string result(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string resourceFileName(std::string_view name, std::string_view extension) {
  std::string fileName(name);
  if (!extension.empty()) {
    fileName += '.';
    fileName += extension;
  }
  return fileName;
}

// "zh-Hans-CN" gives "zh-Hans-CN", "zh_Hans_CN", "zh-Hans", "zh_Hans", "zh".
std::vector<std::string> localizationNames(const std::string& language) {
  std::vector<std::string> names;
  std::string tag = language;
  // With a single separator, "zh_Hans" and "zh-Hans" are shortened by the same cut below.
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  while (!tag.empty()) {
    names.push_back(tag);
    std::string underscored = tag;
    for (char& c : underscored) {
      if (c == '-') c = '_';
    }
    // A tag without a hyphen, such as "zh", has no second spelling and is listed once.
    if (underscored != tag) names.push_back(underscored);
    auto cut = tag.rfind('-');
    if (cut == std::string::npos) break;
    tag.resize(cut);
  }
  return names;
}

}  // namespace

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
  auto& bundles = registry();  // first: it insists that the application runs
  auto application = sim::Mac::current().processes().thisApplication();
  std::string path = withoutTrailingSlashes(application->bundlePath);
  auto it = bundles.find(path);
  if (it == bundles.end()) {
    // The application's own folder is its bundle even before anything is installed in it.
    it = bundles.emplace(path, std::make_shared<NSBundle>(path)).first;
  }
  return it->second;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(std::string_view path) {
  std::string normalized = withoutTrailingSlashes(path);
  // The folder is checked on every call, so a bundle already registered is not returned once its
  // folder has gone. Relative paths are refused.
  if (!normalized.starts_with('/') || !sim::Mac::current().disk().isDirectory(normalized)) {
    return nullptr;
  }
  auto& bundles = registry();
  auto it = bundles.find(normalized);
  if (it == bundles.end()) {
    it = bundles.emplace(normalized, std::make_shared<NSBundle>(normalized)).first;
  }
  return it->second;
}

std::shared_ptr<NSBundle> NSBundle::bundleWithURL(const NSURL& url) {
  if (!url.isFileURL() || !url.path()) return nullptr;
  return bundleWithPath(*url.path());
}

std::shared_ptr<NSURL> NSBundle::bundleURL() const { return NSURL::fileURLWithPath(path_, true); }

std::optional<std::string> NSBundle::bundleIdentifier() const {
  if (auto* identifier = objectForInfoDictionaryKey("CFBundleIdentifier")) {
    if (identifier->string()) return *identifier->string();
  }
  // The simulated Mac launched the application under its identifier; a test Mac need not have
  // installed an Info.plist for it.
  auto application = sim::Mac::current().processes().thisApplication();
  // The fallback holds for the running application's own bundle only; any other bundle without an
  // identifier gives nothing.
  if (application && withoutTrailingSlashes(application->bundlePath) == path_ &&
      !application->bundleIdentifier.empty()) {
    return application->bundleIdentifier;
  }
  return std::nullopt;
}

const PropertyList::Dictionary* NSBundle::infoDictionary() const {
  if (!infoRead_) {
    info_ = dictionaryWithContentsOfFile(path_ + "/Contents/Info.plist");
    // Set even when reading failed, so a missing file is not tried again and one added later goes
    // unnoticed by this instance.
    infoRead_ = true;
  }
  // The pointer leads into this bundle's own member, so it is valid only while the bundle lives.
  return info_ ? &*info_ : nullptr;
}

const PropertyList* NSBundle::objectForInfoDictionaryKey(std::string_view key) const {
  auto* info = infoDictionary();
  if (!info) return nullptr;
  auto it = info->find(key);
  return it == info->end() ? nullptr : &it->second;
}

std::optional<std::string> NSBundle::pathForResource(std::string_view name,
                                                     std::string_view extension) const {
  if (name.empty()) return std::nullopt;
  // The name is appended as it is, so "Images/icon" with "png" looks in a subfolder of Resources.
  std::string path = path_ + "/Contents/Resources/" + resourceFileName(name, extension);
  if (!sim::Mac::current().disk().exists(path)) return std::nullopt;
  return path;
}

std::shared_ptr<NSURL> NSBundle::URLForResource(std::string_view name,
                                                std::string_view extension) const {
  auto path = pathForResource(name, extension);
  if (!path) return nullptr;
  // The disk is asked whether the resource is a folder, so that the URL is made as a directory URL
  // in that case.
  return NSURL::fileURLWithPath(*path, sim::Mac::current().disk().isDirectory(*path));
}

// The first of the preferred languages (each from its full tag down to its language code), then
// the development region, that the bundle has a folder for.
std::optional<std::string> NSBundle::localizationFolder() const {
  auto& disk = sim::Mac::current().disk();
  std::string resources = path_ + "/Contents/Resources/";
  std::vector<std::string> candidates;
  // Every form of one language comes before the next language: "fr-CA" then "de" gives fr-CA,
  // fr_CA, fr, de. A French folder therefore wins over a German one even without a Canadian
  // variant.
  for (const auto& language : NSLocale::preferredLanguages()) {
    for (auto& name : localizationNames(language)) candidates.push_back(std::move(name));
  }
  std::string developmentRegion = "en";
  if (auto* region = objectForInfoDictionaryKey("CFBundleDevelopmentRegion")) {
    if (region->string() && !region->string()->empty()) developmentRegion = *region->string();
  }
  // Added as written, without shorter forms, and last, so it counts only when no preferred
  // language has a folder. "en" stands in when the dictionary names no region.
  candidates.push_back(developmentRegion);
  for (const auto& candidate : candidates) {
    std::string folder = resources + candidate + ".lproj";
    if (disk.isDirectory(folder)) return folder;
  }
  return std::nullopt;
}

std::string NSBundle::localizedStringForKey(std::string_view key, std::string_view value,
                                            std::string_view table) const {
  std::string fileName = std::string(table.empty() ? "Localizable" : table) + ".strings";
  std::string resources = path_ + "/Contents/Resources/";
  std::vector<std::string> places;
  // The language folder comes first, then Base.lproj, then the table directly in Resources. A
  // language folder lacking this table does not end the search, because the loop skips places
  // where the file is absent.
  if (auto folder = localizationFolder()) places.push_back(*folder + "/" + fileName);
  places.push_back(resources + "Base.lproj/" + fileName);
  places.push_back(resources + fileName);
  auto& disk = sim::Mac::current().disk();
  for (const auto& place : places) {
    if (!disk.exists(place)) continue;
    // The table that exists is the one used; a key it lacks is not looked for elsewhere.
    if (auto strings = dictionaryWithContentsOfFile(place)) {
      auto it = strings->find(key);
      if (it != strings->end() && it->second.string()) return *it->second.string();
    }
    // Also reached when the file exists but cannot be read as a dictionary; the fallback below
    // then applies.
    break;
  }
  return std::string(value.empty() ? key : value);
}
