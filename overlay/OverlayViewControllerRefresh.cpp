// Where the controller's refresh hands over to the flavour's display manager.

#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"

void OverlayViewController::refreshWith(IconDisplayManager& displayManager,
                                        const std::shared_ptr<NSRunningApplication>& frontmostApplication,
                                        long logVerbosity, std::vector<std::string>& logMessages) {
  displayManager.refreshTabFavicons(std::static_pointer_cast<OverlayViewController>(shared_from_this()),
                                    view()->window(), frontmostApplication, logVerbosity, logMessages);
}
