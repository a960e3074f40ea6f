#pragma once
// A rectangle as the platform prints it in text: origin x, origin y, width and height in
// parentheses, separated by a comma and a blank, each number as a double prints
// ("(12.0, 40.5, 16.0, 16.0)").

#include <string>

#include "platform/graphics/Geometry.h"

std::string rectDescription(const CGRect& rect);
