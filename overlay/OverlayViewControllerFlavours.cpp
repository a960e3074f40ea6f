// The Safari flavours the engine serves: which are installed in a version that needs the
// overlay, which of them run, and each one's display manager.

#include <cstdio>
#include <string_view>

#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessWide.h"

namespace {

struct SafariAppBundleIdentifiersTag;

// These versions draw tab icons themselves.
bool drawsItsOwnIcons(std::string_view version) {
  for (std::string_view prefix : {"12", "13", "14"}) {
    if (version.starts_with(prefix)) return true;
  }
  return false;
}

bool isServed(const std::string& bundleIdentifier) {
  auto url = NSWorkspace::sharedWorkspace().URLForApplicationWithBundleIdentifier(bundleIdentifier);
  if (!url) return false;
  auto bundle = NSBundle::bundleWithURL(*url);
  if (!bundle) return false;
  const auto* info = bundle->infoDictionary();
  if (!info) return false;
  auto entry = info->find("CFBundleShortVersionString");
  if (entry == info->end() || !entry->second.string()) return false;
  const std::string& version = *entry->second.string();
  // Written for every flavour that gets this far, so a user can see which Safari was found.
  const std::string line = version + " " + url->absoluteString() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return !drawsItsOwnIcons(version);
}

}  // namespace

const std::set<std::string>& OverlayViewController::safariAppBundleIdentifiers() {
  return processWide<SafariAppBundleIdentifiersTag>([] {
    std::set<std::string> served;
    for (const auto& identifier :
         std::set<std::string>{safariBundleIdentifier, safariTechnologyPreviewBundleIdentifier}) {
      if (isServed(identifier)) served.insert(identifier);
    }
    return served;
  });
}

std::vector<std::shared_ptr<NSRunningApplication>> OverlayViewController::safariApps() const {
  std::vector<std::shared_ptr<NSRunningApplication>> applications;
  for (const auto& identifier : safariAppBundleIdentifiers()) {
    auto running = NSRunningApplication::runningApplicationsWithBundleIdentifier(identifier);
    applications.insert(applications.end(), running.begin(), running.end());
  }
  return applications;
}

std::shared_ptr<IconDisplayManager> OverlayViewController::displayManagerFor(
    const std::string& bundleIdentifier) const {
  if (bundleIdentifier == safariBundleIdentifier) return regularDisplayManager;
  if (bundleIdentifier == safariTechnologyPreviewBundleIdentifier) return technologyPreviewDisplayManager;
  return nullptr;
}
