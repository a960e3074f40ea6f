#pragma once
// Store icons the host makes for a scene: a square of one colour with a letter on it, as PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

inline constexpr int kIconPixels = 32;

// `color` is "#rgb" or "#rrggbb"; an empty letter leaves the square plain. Empty on failure.
std::vector<std::uint8_t> letterIconPNG(const std::string& color, const std::string& letter,
                                        int pixels = kIconPixels);

}  // namespace host
