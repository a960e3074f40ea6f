#pragma once
// The application bundle the build assembled (Tablanternworks.app in the build folder), for
// tests that install it into their simulated Mac (sim::installApplicationBundle) and start the
// application from it (sim::launchApplicationBundle).

#include <filesystem>

#include "platform/sim/ApplicationBundle.h"

namespace testing_support {

inline std::filesystem::path builtApplicationBundle() { return TLW_APPLICATION_BUNDLE; }

}  // namespace testing_support
