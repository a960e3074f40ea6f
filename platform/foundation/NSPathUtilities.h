#pragma once
// Path texts as Foundation handles them: the search-path list, joining, the tilde.

#include <string>
#include <string_view>
#include <vector>

enum NSSearchPathDirectory { NSApplicationDirectory = 1, NSLibraryDirectory = 5 };
enum NSSearchPathDomainMask : unsigned { NSUserDomainMask = 1, NSLocalDomainMask = 2 };

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             unsigned domainMask, bool expandTilde);

// `stringByAppendingPathComponent:`: one "/" between the parts, however many the parts bring.
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
std::string stringByExpandingTildeInPath(std::string_view path);
std::string NSHomeDirectory();
