#pragma once
// Playing a scene: starting this application on the scene's Mac, running the main run loop on the
// manual clock from one timeline action to the next, and quitting the application at the end as
// a user would.

#include <filesystem>
#include <optional>
#include <string>

#include "host/MacBuilding.h"

namespace host {

bool applicationRunning(const SceneWorld& world);
// Starts this application from its installed bundle, through its own main function.
void launchApplication(SceneWorld& world);
// Termination through the application object, with its will-terminate notification.
void quitApplication(SceneWorld& world);

// Runs one action now. Snapshots go to `output`; a description of what the host failed to do,
// or an empty text.
std::string runAction(SceneWorld& world, const SceneAction& action, const std::filesystem::path& output);

// Runs the loop and the actions due up to `until`, then the loop up to `until`.
std::string runTimeline(SceneWorld& world, double until, const std::filesystem::path& output);

}  // namespace host
