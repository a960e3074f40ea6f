#pragma once
// A double as the platform prints it in text: the shortest digits that read back as the same
// value, in fixed notation with at least one fractional digit ("16.0", "0.05", "123.456"), and in
// exponential notation below 1e-4 and above 2^53 ("1e-05", "9007199254740992.0", "1e+16").

#include <string>

std::string doubleDescription(double value);
