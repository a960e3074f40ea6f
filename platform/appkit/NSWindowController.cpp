/*
 * Keeps a window and its controller linked both ways, and runs the load hooks on the window() call
 * that finds a stored window not yet marked loaded; contentViewController, showWindow and close go
 * through window(), so they can trigger that load too.
 */
#include "platform/appkit/NSWindowController.h"

#include "platform/appkit/NSCoder.h"

bool NSWindowController::initWithCoder(NSCoder& coder) {
  if (!coder.containsValueForKey("window")) return true;
  auto window = std::dynamic_pointer_cast<NSWindow>(coder.decodeObjectForKey("window"));
  if (!window) return false;
  window_ = window;
  return true;
}

void NSWindowController::initWithWindow(std::shared_ptr<NSWindow> window) {
  setWindow(std::move(window));
  windowLoaded_ = window_ != nullptr;
}

std::shared_ptr<NSWindow> NSWindowController::window() {
  if (!windowLoaded_ && window_) {
    // Set before the hooks run, so an override that calls window() gets the window back instead of
    // loading it again.
    windowLoaded_ = true;
    windowWillLoad();
    window_->windowController_ = std::static_pointer_cast<NSWindowController>(shared_from_this());
    windowDidLoad();
  }
  return window_;
}

void NSWindowController::setWindow(std::shared_ptr<NSWindow> window) {
  // The old link is cleared before the new one is made, so passing the same window again leaves it
  // linked.
  if (window_) window_->windowController_.reset();
  window_ = std::move(window);
  if (window_) window_->windowController_ = std::static_pointer_cast<NSWindowController>(shared_from_this());
}

std::shared_ptr<NSViewController> NSWindowController::contentViewController() {
  auto window = this->window();
  return window ? window->contentViewController() : nullptr;
}

void NSWindowController::showWindow(const id&) {
  if (auto window = this->window()) window->makeKeyAndOrderFront(shared_from_this());
}

void NSWindowController::close() {
  if (auto window = this->window()) window->close();
}
