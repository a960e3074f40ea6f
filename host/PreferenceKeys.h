#pragma once
// The user-defaults keys this application reads, with the type it reads each as. A scene may
// write any key (the domain holds anything), but a key the application never reads changes
// nothing, which is worth a note: most often it is a misspelling.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Scene.h"

namespace host {

struct PreferenceKey {
  std::string name;
  std::string_view type;  // as a property list holds it
};

const std::vector<PreferenceKey>& applicationPreferenceKeys();

// One line per key of the scene's `defaults` and `setDefault` actions that the application never
// reads: "<file>: <field>: ...", saying which known key is nearest when one is.
std::vector<std::string> unreadPreferenceNotes(const Scene& scene);

}  // namespace host
