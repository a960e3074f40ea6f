#pragma once
// Bundles: application folders on the simulated disk with their information dictionary
// (Contents/Info.plist), resources (Contents/Resources/) and localized strings
// (Contents/Resources/<language>.lproj/<table>.strings).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSURL.h"
#include "platform/foundation/PropertyList.h"

class NSBundle {
 public:
  // The running application's bundle folder; there always is one.
  static std::shared_ptr<NSBundle> mainBundle();
  // `NSBundle(path:)`: nothing when no folder is there. One instance per path and process, as
  // the platform keeps them.
  static std::shared_ptr<NSBundle> bundleWithPath(std::string_view path);
  // `NSBundle(url:)`: file URLs only.
  static std::shared_ptr<NSBundle> bundleWithURL(const NSURL& url);

  const std::string& bundlePath() const { return path_; }
  std::shared_ptr<NSURL> bundleURL() const;
  // "CFBundleIdentifier" of the information dictionary when it is a text.
  std::optional<std::string> bundleIdentifier() const;
  // Read on first use and kept; nothing when Contents/Info.plist is missing or is no dictionary.
  const PropertyList::Dictionary* infoDictionary() const;
  const PropertyList* objectForInfoDictionaryKey(std::string_view key) const;

  // The resource "<name>.<extension>" (just "<name>" for an empty extension) in
  // Contents/Resources/; nothing when there is no such file or folder.
  std::shared_ptr<NSURL> URLForResource(std::string_view name, std::string_view extension) const;
  std::optional<std::string> pathForResource(std::string_view name,
                                             std::string_view extension) const;

  // `localizedStringForKey:value:table:`: the entry of the table ("Localizable" when none is
  // given) of the localization that best fits the Mac's preferred languages; otherwise `value`
  // when it is not empty, otherwise the key.
  std::string localizedStringForKey(std::string_view key, std::string_view value = {},
                                    std::string_view table = {}) const;

  explicit NSBundle(std::string path) : path_(std::move(path)) {}

 private:
  std::optional<std::string> localizationFolder() const;

  std::string path_;
  mutable bool infoRead_ = false;
  mutable std::optional<PropertyList::Dictionary> info_;
};
