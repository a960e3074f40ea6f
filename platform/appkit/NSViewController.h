#pragma once
// View controllers: a view loaded on first use (from the interface file, or made by
// `loadView`), then `viewDidLoad`; `viewWillAppear` and `viewDidAppear` when its window shows.

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/NSView.h"
#include "platform/foundation/NSObject.h"

class NSBundle;
class NSCoder;
class NSStoryboard;

class NSViewController : public NSObject {
 public:
  NSViewController() = default;

  // `init(coder:)`: takes the view the interface file describes; false (no controller) when the
  // file gives something that is no view.
  virtual bool initWithCoder(NSCoder& coder);
  // `init(nibName:bundle:)`.
  virtual void initWithNibName(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle);

  // The view, loaded first when it is not yet.
  std::shared_ptr<NSView> view();
  void setView(std::shared_ptr<NSView> view);
  bool isViewLoaded() const { return view_ != nullptr; }
  const std::optional<std::string>& nibName() const { return nibName_; }

  // Sets the view: the interface file's, else a plain empty view.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}

 private:
  std::shared_ptr<NSView> view_;
  std::shared_ptr<NSView> archivedView_;  // from the interface file, until loaded
  std::optional<std::string> nibName_;
  std::shared_ptr<NSBundle> nibBundle_;
};
