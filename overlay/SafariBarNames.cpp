/*
 * Collects the labels under which Safari's bars may appear, one set for each bar. Preferred
 * languages are first reduced to their codes, each code leads to a localization file, and the
 * names found there are merged. A language whose file cannot be read adds nothing, and the English
 * name is added last, so neither set is ever empty.
 */
#include "overlay/SafariBarNames.h"

#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/PropertyList.h"

namespace {

const std::string resourcesFolder = "/System/Library/PrivateFrameworks/Safari.framework/Versions/A/Resources/";
const std::string tabBarLiteral = "Tab bar";
const std::string favoritesBarLiteral = "Favorites bar";

}  // namespace

std::set<std::string> languageCodes(const std::vector<std::string>& preferredLanguages) {
  std::set<std::string> codes;
  for (const auto& language : preferredLanguages) {
    // "zh-Hans-CN" gives "zh". Without a separator the search returns npos and substr keeps the
    // whole text, so "fr" stays "fr".
    codes.insert(language.substr(0, language.find_first_of("-_")));
  }
  return codes;
}

std::string safariLocalizationPath(const std::string& languageCode, const std::string& fileName) {
  return resourcesFolder + languageCode + ".lproj/" + fileName;
}

std::set<std::string> tabBarNames(const std::set<std::string>& languageCodes) {
  std::set<std::string> names;
  for (const auto& code : languageCodes) {
    auto table = dictionaryWithContentsOfFile(safariLocalizationPath(code, "Localizable.stringsdict"));
    if (!table) continue;
    for (const auto& [key, value] : *table) {
      // As the platform begins a text: "Tab bar\u0301" ends in another character than "r".
      if (!canonicallyHasPrefix(key, tabBarLiteral)) continue;
      // Entries of another kind, or without a format text, are skipped and the rest of the table
      // is still read.
      const auto* entry = value.dictionary();
      if (!entry) continue;
      const auto* format = value.objectForKey("NSStringLocalizedFormatKey");
      if (!format || !format->string()) continue;
      // Taken as it is: "Onglets : %lu" gives "Onglets " with its space, as Safari labels it.
      const std::string& text = *format->string();
      // A format without ":" or "," is kept whole, by the same npos rule.
      names.insert(text.substr(0, text.find_first_of(":,")));
    }
  }
  names.insert(tabBarLiteral);
  return names;
}

std::set<std::string> favoritesBarNames(const std::set<std::string>& languageCodes) {
  std::set<std::string> names;
  for (const auto& code : languageCodes) {
    auto table = dictionaryWithContentsOfFile(safariLocalizationPath(code, "Localizable.strings"));
    if (!table) continue;
    auto entry = table->find(favoritesBarLiteral);
    // The key must match exactly here, unlike the prefix search for the tab bar.
    if (entry != table->end() && entry->second.string()) names.insert(*entry->second.string());
  }
  names.insert(favoritesBarLiteral);
  return names;
}
