#pragma once
// Locale facts of the user's account.

#include <string>
#include <vector>

class NSLocale {
 public:
  // `NSLocale.preferredLanguages`: the user's languages, most preferred first ("en-GB", "fr-CA").
  static std::vector<std::string> preferredLanguages();
};
