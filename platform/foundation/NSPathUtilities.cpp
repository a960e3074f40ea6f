/*
 * Builds and joins paths as plain text; the home directory comes from the current simulated Mac,
 * and whether a path exists is not checked.
 */
#include "platform/foundation/NSPathUtilities.h"

#include "platform/sim/Mac.h"

std::string NSHomeDirectory() { return sim::Mac::current().homeDirectory(); }

std::string stringByExpandingTildeInPath(std::string_view path) {
  // Dropping just the tilde keeps the slash: "~/Library" becomes the home directory plus
  // "/Library". A form such as "~name" is returned unchanged.
  if (path == "~" || path.starts_with("~/")) return NSHomeDirectory() + std::string(path.substr(1));
  return std::string(path);
}

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             unsigned domainMask, bool expandTilde) {
  std::vector<std::string> paths;
  const char* name = directory == NSLibraryDirectory ? "Library" : "Applications";
  // The user's directory comes before the shared one, whatever the mask's order; a mask with
  // neither bit gives an empty list.
  if (domainMask & NSUserDomainMask) {
    std::string path = std::string("~/") + name;
    paths.push_back(expandTilde ? stringByExpandingTildeInPath(path) : path);
  }
  if (domainMask & NSLocalDomainMask) paths.push_back(std::string("/") + name);
  return paths;
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
  std::string result(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  std::size_t start = 0;
  while (start < component.size() && component[start] == '/') ++start;
  std::string_view rest = component.substr(start);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return result;
  // "/a//" and "/b/" give "/a/b". The root keeps its single slash, and an empty path gives the
  // component without a leading one.
  if (!result.empty() && result.back() != '/') result += '/';
  result += rest;
  return result;
}
