// Where the controller's refresh hands over to the flavour's display manager.

#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"

void OverlayViewController::refreshWith(IconDisplayManager&, const std::shared_ptr<NSRunningApplication>&,
                                        long, std::vector<std::string>&) {}
