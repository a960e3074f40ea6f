/*
 * Makes a controller's view on first request, preferring one decoded earlier from an archive.
 */
#include "platform/appkit/NSViewController.h"

#include "platform/appkit/NSCoder.h"

bool NSViewController::initWithCoder(NSCoder& coder) {
  if (!coder.containsValueForKey("view")) return true;
  // Another kind of object casts to null, which makes the initialiser fail.
  archivedView_ = std::dynamic_pointer_cast<NSView>(coder.decodeObjectForKey("view"));
  return archivedView_ != nullptr;
}

void NSViewController::initWithNibName(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle) {
  nibName_ = std::move(nibName);
  nibBundle_ = std::move(bundle);
}

std::shared_ptr<NSView> NSViewController::view() {
  if (!view_) {
    loadView();
    // An overriding loadView may set no view. view_ is filled before viewDidLoad, so calling
    // view() there doesn't load again.
    if (!view_) view_ = std::make_shared<NSView>();
    viewDidLoad();
  }
  return view_;
}

void NSViewController::setView(std::shared_ptr<NSView> view) { view_ = std::move(view); }

void NSViewController::loadView() {
  setView(archivedView_ ? std::move(archivedView_) : std::make_shared<NSView>());
}
