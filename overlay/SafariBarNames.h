#pragma once
// What Safari calls its tab bar and its Favorites bar in the user's languages, read from
// Safari's own localization files. The refreshes fall back on these names when the search by
// role finds no bar.

#include <set>
#include <string>
#include <vector>

// The language part of each preferred language ("en-GB" and "en_US" give "en"), once each.
std::set<std::string> languageCodes(const std::vector<std::string>& preferredLanguages);

// Safari's localization file of a language: "<code>.lproj/<name>" in its framework resources.
std::string safariLocalizationPath(const std::string& languageCode, const std::string& fileName);

// From each language's "Localizable.stringsdict": the format texts of the entries whose keys
// begin with "Tab bar", each cut at its first ":" or ","; always with "Tab bar" itself.
std::set<std::string> tabBarNames(const std::set<std::string>& languageCodes);
// From each language's "Localizable.strings": the entry "Favorites bar"; always with
// "Favorites bar" itself.
std::set<std::string> favoritesBarNames(const std::set<std::string>& languageCodes);
