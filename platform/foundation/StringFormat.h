#pragma once
// `String(format:)` for object arguments: each "%@" takes the next argument, "%n$@" the n-th
// (counted from 1), "%%" is a percent sign. A specifier without its argument is written as
// "(null)", as the platform writes a nil object; any other "%" sequence is copied as it stands.

#include <string>
#include <string_view>
#include <vector>

std::string stringWithFormat(std::string_view format, const std::vector<std::string>& arguments);
