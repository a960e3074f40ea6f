#pragma once
// Bytes, as NSData holds them.

#include <cstdint>
#include <vector>

using NSData = std::vector<std::uint8_t>;
