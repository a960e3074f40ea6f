#pragma once
// Whether this application may use the accessibility API (the user's permission).

#include <map>
#include <string>
#include <string_view>

inline constexpr std::string_view kAXTrustedCheckOptionPrompt = "AXTrustedCheckOptionPrompt";

// With kAXTrustedCheckOptionPrompt true and no permission, the system asks the user to grant
// it (the simulated Mac notes that in its record).
bool AXIsProcessTrustedWithOptions(const std::map<std::string, bool, std::less<>>& options);
