#pragma once
// The interface file: a JSON document among a bundle's resources, "<name>.storyboard". It names
// objects by class (see InterfaceClasses.h) with their frames, style masks, outlets, bindings and
// actions, in two parts: the application's own objects, made when the application launches,
// and scenes, each a controller with everything under it, made on request by identifier.
//
//   {
//     "application": {
//       "objects": [ OBJECT, ... ],             made at launch, kept by the application
//       "outlets": { "delegate": "ID" }         outlets of the application object
//     },
//     "scenes": [ { "identifier": "preferences", "controller": OBJECT } ]
//   }
//
// OBJECT: { "class": "NAME", "id": "ID", "outlets": { "PROPERTY": "ID" }, ... } and, by what the
// class specialises:
//   views        "frame": [x, y, width, height], "autoresizingMask", "hidden", "subviews": [VIEW]
//   controls     also "enabled", "target": "ID", "action": "selector:",
//                "bindings": { "value" | "title" | "enabled" (as the control has them):
//                              { "to": "ID", "keyPath": "...", "valueTransformer": "NSNegateBoolean" } }
//   buttons      also "title", "buttonType": "push" | "checkbox", "state"
//   text fields  also "stringValue"
//   stack views  also "orientation": "horizontal" | "vertical", "spacing", "arrangedSubviews": [VIEW]
//   windows      "frame" (the content rectangle, required), "styleMask", "title",
//                "visibleAtLaunch", "contentView": VIEW, "contentViewController": VIEW CONTROLLER
//   view controllers    "view": VIEW
//   window controllers  "window": WINDOW
// An ID names an object of the same part; "$application" is the application object and
// "$sharedUserDefaultsController" the shared user defaults controller. A control's "target" may
// also be "$firstResponder": the control gets no target, and its action goes along the
// application's responder chain when sent (see NSApplication::targetForAction), which is how a
// control reaches an object of another part, such as the application's delegate.
//
// Objects are made as the platform's loader makes them: windows through their designated
// initialiser with the file's frame and style mask, view and window controllers with
// `init(coder:)`, other objects with `init()`. Then outlets, actions and bindings are connected,
// every object gets `awakeFromNib`, windows load their content controllers' views (so
// `viewDidLoad` runs), window controllers load their windows (`windowDidLoad`), and windows
// visible at launch are ordered front. A file that cannot be read, or names something that does
// not exist, makes nothing: the reason is noted in the simulated Mac's record.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class NSBundle;

using NSStoryboardName = std::string;
using NSStoryboardSceneIdentifier = std::string;

class NSStoryboard {
 public:
  // `NSStoryboard(name:bundle:)` (the main bundle when `bundle` is null): nothing when the file is
  // missing or broken.
  static std::shared_ptr<NSStoryboard> storyboardWithName(const NSStoryboardName& name,
                                                          const std::shared_ptr<NSBundle>& bundle);

  // A new instance of the scene's controller, with everything under it; nothing when no scene
  // has that identifier or an object of it could not be made.
  id instantiateControllerWithIdentifier(const NSStoryboardSceneIdentifier& identifier);

  // The application part, made for `application` (which gets its outlets): its top-level
  // objects, or nothing when one of them could not be made.
  std::optional<std::vector<id>> instantiateApplicationObjects(const id& application);

  struct Document;
  NSStoryboard(std::string path, std::shared_ptr<const Document> document);

 private:
  std::string path_;
  std::shared_ptr<const Document> document_;
};
