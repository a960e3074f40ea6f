/*
 * Turns a JSON interface file into live, connected objects in two stages. Loading parses the file
 * and runs a Checker over the application part and the scenes, so a storyboard exists only for a
 * document that passed. Instantiating then runs a Builder over one part: make() creates the
 * objects from the inside out and records them, connect() sets outlets, targets, actions and
 * bindings, and finish() wakes them and shows windows. The order matters, because references may
 * point forward in the file and the Builder reads values without checking their types again. The
 * first error's text, with its path in the file, goes into the simulated Mac's record.
 */
#include "platform/appkit/NSStoryboard.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSCoder.h"
#include "platform/appkit/NSUserDefaultsController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/sim/Mac.h"

using nlohmann::json;

// Defined here so that the header gets by with a forward declaration and needs no JSON library.
// The storyboard shares it as const, and a Builder keeps pointers into it while it works.
struct NSStoryboard::Document {
  json root;
};

namespace {

// The built-in references begin with "$", which the Checker refuses at the start of an object's
// own id, so the two sorts of name cannot collide.
constexpr const char* kApplicationReference = "$application";
constexpr const char* kUserDefaultsControllerReference = "$sharedUserDefaultsController";
// A control's target only: no object, the action goes along the responder chain when sent.
constexpr const char* kFirstResponderReference = "$firstResponder";

bool isControlKind(InterfaceObjectKind kind) {
  return kind == InterfaceObjectKind::control || kind == InterfaceObjectKind::button ||
         kind == InterfaceObjectKind::textField;
}
// Control kinds count as views here, so a button or a text field is accepted wherever a view is
// expected.
bool isViewKind(InterfaceObjectKind kind) {
  return kind == InterfaceObjectKind::view || kind == InterfaceObjectKind::stackView || isControlKind(kind);
}

// The keys an object of the kind may have, besides "class", "id" and "outlets".
std::set<std::string> keysFor(InterfaceObjectKind kind) {
  // The sets build on each other: a button gets the view keys, then the control keys, then its own
  // three. Windows and controllers are not views, so their lists are assigned whole, and a kind
  // without a case or a view base ends with an empty set.
  std::set<std::string> keys;
  if (isViewKind(kind)) keys = {"frame", "autoresizingMask", "hidden", "subviews"};
  if (isControlKind(kind)) keys.insert({"enabled", "target", "action", "bindings"});
  switch (kind) {
    case InterfaceObjectKind::button: keys.insert({"title", "buttonType", "state"}); break;
    case InterfaceObjectKind::textField: keys.insert("stringValue"); break;
    case InterfaceObjectKind::stackView: keys.insert({"orientation", "spacing", "arrangedSubviews"}); break;
    case InterfaceObjectKind::window:
      keys = {"frame", "styleMask", "title", "visibleAtLaunch", "contentView", "contentViewController"};
      break;
    case InterfaceObjectKind::viewController: keys = {"view"}; break;
    case InterfaceObjectKind::windowController: keys = {"window"}; break;
    default: break;
  }
  return keys;
}

// What the place in the file demands of the object standing there. The Builder casts its results
// according to these demands, so a new place for nested objects needs the matching value passed to
// checkObject.
enum class Expected { anyObject, view, window, viewController, controller };

bool kindMatches(InterfaceObjectKind kind, Expected expected) {
  switch (expected) {
    case Expected::anyObject: return true;
    case Expected::view: return isViewKind(kind);
    case Expected::window: return kind == InterfaceObjectKind::window;
    case Expected::viewController: return kind == InterfaceObjectKind::viewController;
    case Expected::controller:
      return kind == InterfaceObjectKind::viewController || kind == InterfaceObjectKind::windowController;
  }
  return false;
}

const char* expectedName(Expected expected) {
  switch (expected) {
    case Expected::anyObject: return "an object";
    case Expected::view: return "a view";
    case Expected::window: return "a window";
    case Expected::viewController: return "a view controller";
    case Expected::controller: return "a view or window controller";
  }
  return "";
}

// Objects inside objects, counted from a part's top: far more than any interface needs, few
// enough that checking and making them (both recursive) stay well within the stack.
constexpr int kMaximumNesting = 100;

// Needs an array of four numbers, which checkValue has established for "frame" keys. Whole numbers
// are converted too, so [0, 0, 200, 100] works as well as fractions.
NSRect rectFrom(const json& value) {
  return CGRectMake(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(),
                    value[3].get<double>());
}

// Checks one part of the file (the application part or a scene) before anything is made: every
// value of the right type, every class known, every reference to an object of the part.
class Checker {
 public:
  // The error text belongs to the caller and must outlive the Checker. Ids and references gather
  // in the Checker itself, so one instance serves exactly one part of the file.
  explicit Checker(std::string& error) : error_(error) {}

  bool checkObject(const json& entry, const std::string& path, Expected expected) {
    if (!entry.is_object()) return fail(path, "is not an object");
    // The depth is tested before it is raised: 100 objects inside each other pass, and the next
    // one down is refused because depth_ is then already 100.
    if (depth_ == kMaximumNesting) {
      return fail(path, "nests objects deeper than " + std::to_string(kMaximumNesting) + " levels");
    }
    ++depth_;
    // Split from checkObject so that its many early returns still come back through the decrement
    // below; siblings then start from the same depth.
    const bool checked = checkObjectEntries(entry, path, expected);
    --depth_;
    return checked;
  }

  bool checkObjectEntries(const json& entry, const std::string& path, Expected expected) {
    auto className = entry.find("class");
    if (className == entry.end() || !className->is_string()) return fail(path + ".class", "is missing");
    // The class decides the kind, and the kind decides which keys are allowed, so this lookup has
    // to come before the loop over the entries.
    const InterfaceClass* cls = interfaceClassNamed(className->get<std::string>());
    if (!cls) return fail(path + ".class", "names no known class \"" + className->get<std::string>() + "\"");
    if (!kindMatches(cls->kind, expected)) {
      return fail(path + ".class", "\"" + className->get<std::string>() + "\" is not " + expectedName(expected));
    }
    auto allowed = keysFor(cls->kind);
    for (const auto& [key, value] : entry.items()) {
      if (key == "class" || key == "outlets") continue;
      if (key == "id") {
        // The order of the tests counts: the value must be known to be a text before it is read,
        // and not empty before its first character is looked at.
        if (!value.is_string() || value.get<std::string>().empty() || value.get<std::string>()[0] == '$') {
          return fail(path + ".id", "must be a text not beginning with \"$\"");
        }
        if (!ids_.insert(value.get<std::string>()).second) return fail(path + ".id", "is used twice");
        continue;
      }
      // Unknown keys are errors, so a misspelt one is reported with its path instead of being
      // silently ignored.
      if (!allowed.count(key)) return fail(path + "." + key, "is not known for this class");
      if (!checkValue(cls->kind, key, value, path + "." + key)) return false;
    }
    if (cls->kind == InterfaceObjectKind::window && !entry.contains("frame")) {
      return fail(path + ".frame", "is missing (a window needs its content rectangle)");
    }
    if (auto outlets = entry.find("outlets"); outlets != entry.end()) {
      if (!outlets->is_object()) return fail(path + ".outlets", "is not an object");
      for (const auto& [property, reference] : outlets->items()) {
        if (!reference.is_string()) return fail(path + ".outlets." + property, "is not a text");
        // References are only collected here. The object meant may stand later in the file, so
        // whether the id exists can be told once the whole part has been read.
        references_.push_back({reference.get<std::string>(), path + ".outlets." + property});
      }
    }
    return true;
  }

  // For the application's outlets, which belong to no entry in the file and so do not pass through
  // checkObjectEntries.
  bool checkOutlets(const json& outlets, const std::string& path) {
    if (!outlets.is_object()) return fail(path, "is not an object");
    for (const auto& [property, reference] : outlets.items()) {
      if (!reference.is_string()) return fail(path + "." + property, "is not a text");
      references_.push_back({reference.get<std::string>(), path + "." + property});
    }
    return true;
  }

  // After the whole part: every reference names one of its objects.
  bool checkReferences() {
    for (const auto& [reference, path] : references_) {
      // These two exist without being in the file; the Builder gets them from externalObjects. A
      // new built-in object has to be added in both places, or ids_.at() in the Builder would
      // throw.
      if (reference == kApplicationReference || reference == kUserDefaultsControllerReference) continue;
      if (!ids_.count(reference)) return fail(path, "names no object \"" + reference + "\"");
    }
    return true;
  }

  // Returns false so that callers can report and leave in one statement. The first message is
  // kept, which is the innermost and most exact one when a failure passes up through nested
  // objects.
  bool fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = path + ": " + message;
    return false;
  }

 private:
  // Checks one value by its key and goes back into checkObject for nested objects. The path grows
  // on the way, so a bad view may be reported at "scenes[0].controller.window.contentView". A key
  // added to keysFor also needs a branch here, or it ends at the last line as not known.
  bool checkValue(InterfaceObjectKind kind, const std::string& key, const json& value, const std::string& path) {
    if (key == "frame") {
      if (!value.is_array() || value.size() != 4) return fail(path, "is not [x, y, width, height]");
      for (const auto& number : value) {
        if (!number.is_number()) return fail(path, "is not [x, y, width, height]");
      }
      return true;
    }
    if (key == "autoresizingMask" || key == "styleMask" || key == "state") {
      // fail() runs only when the type test is false, and its own false then becomes the result.
      return value.is_number_integer() || fail(path, "is not an integer");
    }
    if (key == "spacing") return value.is_number() || fail(path, "is not a number");
    if (key == "hidden" || key == "enabled" || key == "visibleAtLaunch") {
      return value.is_boolean() || fail(path, "is not true or false");
    }
    if (key == "title" || key == "action" || key == "stringValue") {
      return value.is_string() || fail(path, "is not a text");
    }
    if (key == "buttonType") {
      return (value == "push" || value == "checkbox") || fail(path, "is not \"push\" or \"checkbox\"");
    }
    if (key == "orientation") {
      return (value == "horizontal" || value == "vertical") || fail(path, "is not \"horizontal\" or \"vertical\"");
    }
    if (key == "target") {
      if (!value.is_string()) return fail(path, "is not a text");
      // "$firstResponder" stands for no object, so it must not join the references, where the
      // search for its id would fail. The Builder handles it as a null target.
      if (value != kFirstResponderReference) references_.push_back({value.get<std::string>(), path});
      return true;
    }
    if (key == "subviews" || key == "arrangedSubviews") {
      if (!value.is_array()) return fail(path, "is not a list");
      for (std::size_t i = 0; i < value.size(); ++i) {
        // The index goes into the path, so the third entry is reported as "subviews[2]".
        if (!checkObject(value[i], path + "[" + std::to_string(i) + "]", Expected::view)) return false;
      }
      return true;
    }
    if (key == "contentView" || key == "view") return checkObject(value, path, Expected::view);
    if (key == "contentViewController") return checkObject(value, path, Expected::viewController);
    if (key == "window") return checkObject(value, path, Expected::window);
    if (key == "bindings") return checkBindings(kind, value, path);
    return fail(path, "is not known");
  }

  bool checkBindings(InterfaceObjectKind kind, const json& bindings, const std::string& path) {
    if (!bindings.is_object()) return fail(path, "is not an object");
    for (const auto& [name, spec] : bindings.items()) {
      std::string at = path + "." + name;
      // Controls in general offer "enabled"; buttons add "value" and "title", text fields add
      // "value". Other kinds do not get here, since keysFor gives "bindings" to controls alone.
      bool known = name == NSEnabledBinding ||
                   (kind == InterfaceObjectKind::button && (name == NSValueBinding || name == NSTitleBinding)) ||
                   (kind == InterfaceObjectKind::textField && name == NSValueBinding);
      if (!known) return fail(at, "is no binding of this class");
      if (!spec.is_object()) return fail(at, "is not an object");
      for (const auto& [key, value] : spec.items()) {
        if (key != "to" && key != "keyPath" && key != "valueTransformer") return fail(at + "." + key, "is not known");
        if (!value.is_string()) return fail(at + "." + key, "is not a text");
      }
      // The loop above has shown that the keys present are texts; these two must also be there,
      // because connect() reads them without asking.
      if (!spec.contains("to")) return fail(at + ".to", "is missing");
      if (!spec.contains("keyPath")) return fail(at + ".keyPath", "is missing");
      if (spec.contains("valueTransformer") && spec["valueTransformer"] != NSNegateBooleanTransformerName) {
        return fail(at + ".valueTransformer", "names no known transformer");
      }
      references_.push_back({spec["to"].get<std::string>(), at + ".to"});
    }
    return true;
  }

  std::string& error_;
  int depth_ = 0;
  // The ids seen so far in this part, used to find duplicates and, at the end, to resolve
  // references.
  std::set<std::string> ids_;
  // Pairs of the id referred to and the path of the place that refers to it, the latter for the
  // error message.
  std::vector<std::pair<std::string, std::string>> references_;
};

// Both parts may be absent. The application part and each scene get a Checker of their own, so the
// same id may occur in two scenes, while a reference from one part to an object of another fails.
bool checkDocument(const json& root, std::string& error) {
  Checker top(error);
  if (!root.is_object()) return top.fail("(file)", "is not a JSON object");
  for (const auto& [key, value] : root.items()) {
    if (key != "application" && key != "scenes") return top.fail(key, "is not known");
  }
  if (auto application = root.find("application"); application != root.end()) {
    Checker checker(error);
    if (!application->is_object()) return checker.fail("application", "is not an object");
    for (const auto& [key, value] : application->items()) {
      if (key != "objects" && key != "outlets") return checker.fail("application." + key, "is not known");
    }
    if (auto objects = application->find("objects"); objects != application->end()) {
      if (!objects->is_array()) return checker.fail("application.objects", "is not a list");
      for (std::size_t i = 0; i < objects->size(); ++i) {
        if (!checker.checkObject((*objects)[i], "application.objects[" + std::to_string(i) + "]",
                                 Expected::anyObject)) {
          return false;
        }
      }
    }
    if (auto outlets = application->find("outlets"); outlets != application->end()) {
      if (!checker.checkOutlets(*outlets, "application.outlets")) return false;
    }
    // Has to follow both the objects and the outlets, which add to the ids and references it
    // compares.
    if (!checker.checkReferences()) return false;
  }
  if (auto scenes = root.find("scenes"); scenes != root.end()) {
    if (!scenes->is_array()) return top.fail("scenes", "is not a list");
    std::set<std::string> identifiers;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
      const json& scene = (*scenes)[i];
      std::string path = "scenes[" + std::to_string(i) + "]";
      Checker checker(error);
      if (!scene.is_object()) return checker.fail(path, "is not an object");
      for (const auto& [key, value] : scene.items()) {
        if (key != "identifier" && key != "controller") return checker.fail(path + "." + key, "is not known");
      }
      auto identifier = scene.find("identifier");
      if (identifier == scene.end() || !identifier->is_string()) {
        return checker.fail(path + ".identifier", "is missing");
      }
      // Instantiating takes the first scene with a matching identifier, so a second one of the
      // same name could not be reached.
      if (!identifiers.insert(identifier->get<std::string>()).second) {
        return checker.fail(path + ".identifier", "is used twice");
      }
      if (!scene.contains("controller")) return checker.fail(path + ".controller", "is missing");
      if (!checker.checkObject(scene["controller"], path + ".controller", Expected::controller)) return false;
      if (!checker.checkReferences()) return false;
    }
  }
  return true;
}

// Makes the objects of one checked part and connects them, in the platform loader's order.
class Builder {
 public:
  // The external objects are the first entries of ids_, so built-in references and ids from the
  // file are later looked up in the same way.
  Builder(std::string& error, std::map<std::string, id> externals) : error_(error), ids_(std::move(externals)) {}

  // Makes the object and what is nested in it. The class lookup is not tested for null, as the
  // Checker has already found the class. A null result means failure and is passed up by the
  // callers.
  id make(const json& entry, const std::string& path) {
    const InterfaceClass* cls = interfaceClassNamed(entry["class"].get<std::string>());
    id object;
    switch (cls->kind) {
      case InterfaceObjectKind::window: object = makeWindow(*cls, entry, path); break;
      case InterfaceObjectKind::viewController: object = makeViewController(*cls, entry, path); break;
      case InterfaceObjectKind::windowController: object = makeWindowController(*cls, entry, path); break;
      case InterfaceObjectKind::object: object = cls->make(); break;
      // The kinds left over are the view kinds, which share makeView.
      default: object = makeView(*cls, entry, path); break;
    }
    if (!object) return nullptr;
    if (auto name = entry.find("id"); name != entry.end()) ids_[name->get<std::string>()] = object;
    // Reached after the nested objects have been recorded, so made_ runs from the inside out: a
    // window's content view stands before the window. The entry pointer leads into the document,
    // which must stay alive and unchanged until connect() is done.
    made_.push_back({&entry, object, path});
    return object;
  }

  // Runs once everything is made, when each id has its object. A scene passes null for both
  // arguments, having no application outlets to set. A false result means finish() must not run.
  bool connect(const id& application, const json* applicationOutlets) {
    if (applicationOutlets && !connectOutlets(application, *applicationOutlets, "application.outlets")) return false;
    for (const auto& made : made_) {
      const json& entry = *made.entry;
      if (auto outlets = entry.find("outlets"); outlets != entry.end()) {
        if (!connectOutlets(made.object, *outlets, made.path + ".outlets")) return false;
      }
      // Target, action and bindings belong to controls; for other objects the outlets were all
      // there was to connect.
      auto control = std::dynamic_pointer_cast<NSControl>(made.object);
      if (!control) continue;
      std::string targetName = entry.contains("target") ? entry["target"].get<std::string>() : std::string();
      bool toFirstResponder = targetName == kFirstResponderReference;
      // Three cases: no "target" key gives an empty name and a null target, "$firstResponder" also
      // gives null, and an id gives its object. at() finds the id because the references were
      // checked.
      id target = targetName.empty() || toFirstResponder ? nullptr : ids_.at(targetName);
      // An action needs a target that answers it, or "$firstResponder"; an action without a
      // "target" key is therefore an error. A target without an action is accepted and just set.
      if (auto action = entry.find("action"); action != entry.end()) {
        std::string selector = action->get<std::string>();
        // What answers a first-responder action is only known when it is sent.
        if (!toFirstResponder && (!target || !target->respondsToSelector(selector))) {
          return fail(made.path + ".action", "the target has no action \"" + selector + "\"");
        }
        control->setTarget(target);
        control->setAction(selector);
      } else if (target) {
        control->setTarget(target);
      }
      if (auto bindings = entry.find("bindings"); bindings != entry.end()) {
        for (const auto& [name, spec] : bindings->items()) {
          std::map<NSBindingOption, std::string> options;
          if (spec.contains("valueTransformer")) {
            options[NSValueTransformerNameBindingOption] = spec["valueTransformer"].get<std::string>();
          }
          // Objects are connected one after the other in the order made, so a binding may be set
          // up before the outlets of an object made later.
          control->bind(name, ids_.at(spec["to"].get<std::string>()), spec["keyPath"].get<std::string>(), options);
        }
      }
    }
    return true;
  }

  // Awakening, then the loads that run `viewDidLoad` and `windowDidLoad`, then the windows
  // visible at launch.
  void finish() {
    // Goes through made_ from the inside out, so a view is awakened before the window or
    // controller that holds it. Outlets, actions and bindings are in place by now.
    for (const auto& made : made_) made.object->awakeFromNib();
    for (const auto& [window, controller] : contentControllers_) window->setContentViewController(controller);
    // Called for its effect of loading the window; the result is not needed.
    for (const auto& controller : windowControllers_) controller->window();
    for (const auto& window : visibleAtLaunch_) window->orderFront(nullptr);
  }

 private:
  // What connect() needs later: the file entry to read the connections from, the object, and the
  // path for error messages.
  struct Made {
    const json* entry;
    id object;
    std::string path;
  };

  bool fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = path + ": " + message;
    return false;
  }

  // Sets the outlet by key and reads it back. Getting a different object, or none, shows that the
  // property does not exist or cannot hold this object, and that ends the connecting with an
  // error.
  bool connectOutlets(const id& object, const json& outlets, const std::string& path) {
    for (const auto& [property, reference] : outlets.items()) {
      id target = ids_.at(reference.get<std::string>());
      object->setValueForKey(KeyValue(target), property);
      // Outlets are set by key; a class without that key keeps nothing.
      if (object->valueForKey(property).objectValue() != target) {
        return fail(path + "." + property, "the object has no outlet \"" + property + "\" for that object");
      }
    }
    return true;
  }

  // Sets the view's own values first, then adds its children. The casts below pick out what
  // applies: a button passes through the control step and its own, a plain view through neither.
  id makeView(const InterfaceClass& cls, const json& entry, const std::string& path) {
    auto view = std::dynamic_pointer_cast<NSView>(cls.make());
    if (entry.contains("frame")) view->setFrame(rectFrom(entry["frame"]));
    if (entry.contains("autoresizingMask")) view->setAutoresizingMask(entry["autoresizingMask"].get<unsigned>());
    if (entry.contains("hidden")) view->setHidden(entry["hidden"].get<bool>());
    if (auto control = std::dynamic_pointer_cast<NSControl>(view)) {
      if (entry.contains("enabled")) control->setEnabled(entry["enabled"].get<bool>());
    }
    if (auto button = std::dynamic_pointer_cast<NSButton>(view)) {
      if (entry.contains("buttonType")) {
        button->setButtonType(entry["buttonType"] == "checkbox" ? NSButtonTypeSwitch : NSButtonTypeMomentaryPushIn);
      }
      if (entry.contains("title")) button->setTitle(entry["title"].get<std::string>());
      if (entry.contains("state")) button->setState(entry["state"].get<long>());
      // Without a frame the size comes from the content, so this has to follow the title and the
      // button type. The origin is then (0, 0).
      if (!entry.contains("frame")) button->setFrame(NSRect{{0, 0}, button->intrinsicContentSize()});
    }
    if (auto label = std::dynamic_pointer_cast<NSTextField>(view)) {
      if (entry.contains("stringValue")) label->setStringValue(entry["stringValue"].get<std::string>());
      if (!entry.contains("frame")) label->setFrame(NSRect{{0, 0}, label->intrinsicContentSize()});
    }
    if (auto subviews = entry.find("subviews"); subviews != entry.end()) {
      for (std::size_t i = 0; i < subviews->size(); ++i) {
        auto child = std::dynamic_pointer_cast<NSView>(make((*subviews)[i], path + ".subviews[" + std::to_string(i) + "]"));
        // The child has recorded its own error with a longer path, so there is nothing to add
        // here.
        if (!child) return nullptr;
        view->addSubview(child);
      }
    }
    // Orientation and spacing come before the children, as each child added triggers a layout.
    // Arranged views keep the size from their frame but not its origin: in a row with spacing 8,
    // views 50 and 30 wide land at x = 0 and x = 58.
    if (auto stack = std::dynamic_pointer_cast<NSStackView>(view)) {
      if (entry.contains("orientation")) {
        stack->setOrientation(entry["orientation"] == "vertical" ? NSUserInterfaceLayoutOrientationVertical
                                                                 : NSUserInterfaceLayoutOrientationHorizontal);
      }
      if (entry.contains("spacing")) stack->setSpacing(entry["spacing"].get<double>());
      if (auto arranged = entry.find("arrangedSubviews"); arranged != entry.end()) {
        for (std::size_t i = 0; i < arranged->size(); ++i) {
          auto child = std::dynamic_pointer_cast<NSView>(
              make((*arranged)[i], path + ".arrangedSubviews[" + std::to_string(i) + "]"));
          if (!child) return nullptr;
          stack->addArrangedSubview(child);
        }
      }
    }
    return view;
  }

  // Makes the content before the window, so a failure there leaves no window behind. The file may
  // name both a content view and a content view controller; the controller is then set later, in
  // finish().
  id makeWindow(const InterfaceClass& cls, const json& entry, const std::string& path) {
    std::shared_ptr<NSViewController> contentController;
    if (entry.contains("contentViewController")) {
      contentController = std::dynamic_pointer_cast<NSViewController>(
          make(entry["contentViewController"], path + ".contentViewController"));
      if (!contentController) return nullptr;
    }
    std::shared_ptr<NSView> contentView;
    if (entry.contains("contentView")) {
      contentView = std::dynamic_pointer_cast<NSView>(make(entry["contentView"], path + ".contentView"));
      if (!contentView) return nullptr;
    }
    auto window = std::dynamic_pointer_cast<NSWindow>(cls.make());
    // The Checker insists on "frame" for windows, so it can be read directly. Without "styleMask"
    // the window is borderless.
    window->initWithContentRect(rectFrom(entry["frame"]), entry.value("styleMask", NSWindowStyleMaskBorderless),
                                NSBackingStoreBuffered, false);
    if (entry.contains("title")) window->setTitle(entry["title"].get<std::string>());
    if (contentView) window->setContentView(contentView);
    // Only noted here. Handing over the controller now would bring its view in before outlets are
    // connected and objects awakened; finish() does it afterwards.
    if (contentController) contentControllers_.emplace_back(window, contentController);
    if (entry.value("visibleAtLaunch", false)) visibleAtLaunch_.push_back(window);
    return window;
  }

  // The view reaches the controller through a coder under the key "view", the way initWithCoder
  // receives its contents. Without a view in the file the coder stays empty, and the controller's
  // initialiser decides whether that is acceptable.
  id makeViewController(const InterfaceClass& cls, const json& entry, const std::string& path) {
    NSCoder coder;
    if (entry.contains("view")) {
      id view = make(entry["view"], path + ".view");
      if (!view) return nullptr;
      coder.encodeObject(view, "view");
    }
    auto controller = std::dynamic_pointer_cast<NSViewController>(cls.make());
    if (!controller->initWithCoder(coder)) {
      fail(path, "the view controller could not be made");
      return nullptr;
    }
    return controller;
  }

  // Works like makeViewController, with the window under the key "window", and also notes the
  // controller so that finish() can load its window.
  id makeWindowController(const InterfaceClass& cls, const json& entry, const std::string& path) {
    NSCoder coder;
    if (entry.contains("window")) {
      id window = make(entry["window"], path + ".window");
      if (!window) return nullptr;
      coder.encodeObject(window, "window");
    }
    auto controller = std::dynamic_pointer_cast<NSWindowController>(cls.make());
    if (!controller->initWithCoder(coder)) {
      fail(path, "the window controller could not be made");
      return nullptr;
    }
    windowControllers_.push_back(controller);
    return controller;
  }

  std::string& error_;
  // Maps ids to objects: the built-in ones from the start, those of the file as make() completes
  // them. Objects without an id are found in made_ alone.
  std::map<std::string, id> ids_;
  std::vector<Made> made_;
  // This list and the two after it hold work put off until finish(), in the order in which the
  // objects were made.
  std::vector<std::pair<std::shared_ptr<NSWindow>, std::shared_ptr<NSViewController>>> contentControllers_;
  std::vector<std::shared_ptr<NSWindowController>> windowControllers_;
  std::vector<std::shared_ptr<NSWindow>> visibleAtLaunch_;
};

// The objects a part may refer to without defining them. The keys must match those that
// checkReferences lets through.
std::map<std::string, id> externalObjects(const id& application) {
  return {{kApplicationReference, application},
          {kUserDefaultsControllerReference, NSUserDefaultsController::sharedUserDefaultsController()}};
}

void noteFailure(const std::string& path, const std::string& error) {
  sim::Mac::current().note("interface file \"" + path + "\": " + error);
}

}  // namespace

NSStoryboard::NSStoryboard(std::string path, std::shared_ptr<const Document> document)
    : path_(std::move(path)), document_(std::move(document)) {}

std::shared_ptr<NSStoryboard> NSStoryboard::storyboardWithName(const NSStoryboardName& name,
                                                               const std::shared_ptr<NSBundle>& bundle) {
  // A null bundle means the main one. If there is none either, the path stays empty and the file
  // is reported as not found.
  auto owner = bundle ? bundle : NSBundle::mainBundle();
  auto path = owner ? owner->pathForResource(name, "storyboard") : std::nullopt;
  if (!path) {
    sim::Mac::current().note("interface file \"" + name + ".storyboard\" is not among the bundle's resources");
    return nullptr;
  }
  auto bytes = NSFileManager::defaultManager().contentsAtPath(*path);
  auto document = std::make_shared<Document>();
  // The last argument turns exceptions off: bad JSON gives a discarded value, which the next test
  // treats like an unreadable file.
  if (bytes) document->root = json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!bytes || document->root.is_discarded()) {
    noteFailure(*path, "is not readable JSON");
    return nullptr;
  }
  std::string error;
  // The whole file is checked at once, so a mistake in one scene stops the storyboard from loading
  // even if that scene is not asked for.
  if (!checkDocument(document->root, error)) {
    noteFailure(*path, error);
    return nullptr;
  }
  return std::make_shared<NSStoryboard>(*path, std::move(document));
}

// Uses a new Builder at each call, so two calls with the same identifier give two separate sets of
// objects. An unknown identifier gives null without a note in the record.
id NSStoryboard::instantiateControllerWithIdentifier(const NSStoryboardSceneIdentifier& identifier) {
  const json& root = document_->root;
  if (!root.contains("scenes")) return nullptr;
  const auto& scenes = root["scenes"];
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i]["identifier"] != identifier) continue;
    std::string error;
    Builder builder(error, externalObjects(NSApplication::sharedApplication()));
    id controller = builder.make(scenes[i]["controller"], "scenes[" + std::to_string(i) + "].controller");
    // On failure the objects made so far are given up before finish(), so none has been awakened
    // and no window ordered front.
    if (!controller || !builder.connect(nullptr, nullptr)) {
      noteFailure(path_, error);
      return nullptr;
    }
    // The caller gets a controller that is already connected and awake, with windows marked
    // visible at launch on screen.
    builder.finish();
    return controller;
  }
  return nullptr;
}

// The two empty-looking results differ: a file without an application part gives an empty list,
// which is success, while nullopt means that making or connecting failed.
std::optional<std::vector<id>> NSStoryboard::instantiateApplicationObjects(const id& application) {
  const json& root = document_->root;
  std::vector<id> objects;
  if (!root.contains("application")) return objects;
  const json& part = root["application"];
  std::string error;
  Builder builder(error, externalObjects(application));
  if (part.contains("objects")) {
    const auto& entries = part["objects"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
      id object = builder.make(entries[i], "application.objects[" + std::to_string(i) + "]");
      if (!object) {
        noteFailure(path_, error);
        return std::nullopt;
      }
      // Holds the top-level objects in the file's order; what is nested inside them is reached
      // through them.
      objects.push_back(object);
    }
  }
  // One Builder serves the whole list and connects after the loop, so the first object may have an
  // outlet to the last, and the application to any of them.
  if (!builder.connect(application, part.contains("outlets") ? &part["outlets"] : nullptr)) {
    noteFailure(path_, error);
    return std::nullopt;
  }
  builder.finish();
  return objects;
}
