#pragma once
// The host program: `tablanternworks [SCENE.json] [--out DIR] [--until SECONDS]`.
// Exit status 0 after a scene ran (whatever the application did), 2 for a scene that cannot be
// read or a command line that makes no sense, 1 when the host itself fails.

#include <string>

namespace host {

inline constexpr int kExitSceneRan = 0;
inline constexpr int kExitHostFailed = 1;
inline constexpr int kExitBadScene = 2;

// The scene that ships with the program, run when no scene is given.
const std::string& defaultSceneText();

int runHost(int argc, const char* const* argv);

}  // namespace host
