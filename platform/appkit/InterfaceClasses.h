#pragma once
// The classes an interface file may name, by name: the platform's own (NSObject, NSView,
// NSImageView, NSButton, NSStackView, NSWindow, NSViewController, NSWindowController) and those
// the executable registers before the application main function loads "Main". What a class
// specialises decides how the loader makes it: windows through the designated initialiser,
// view and window controllers through `init(coder:)`, views with their frame, other objects with
// their plain initialiser (the default constructor is `init()`). One registry per run of the
// application.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSControl.h"
#include "platform/appkit/NSStackView.h"
#include "platform/appkit/NSTextField.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSViewController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/NSWindowController.h"
#include "platform/foundation/NSObject.h"

enum class InterfaceObjectKind {
  object, view, control, button, textField, stackView, window, viewController, windowController
};

struct InterfaceClass {
  InterfaceObjectKind kind;
  // Makes an instance not yet initialised (the loader runs the initialiser the kind calls for).
  std::function<id()> make;
};

void registerInterfaceClass(const std::string& name, InterfaceClass interfaceClass);
// The class named `name`, or null.
const InterfaceClass* interfaceClassNamed(const std::string& name);

// How the loader makes an object of class `T`.
template <class T>
InterfaceClass interfaceClassFor() {
  static_assert(std::is_base_of_v<NSObject, T>, "interface classes are objects");
  InterfaceObjectKind kind = InterfaceObjectKind::object;
  if constexpr (std::is_base_of_v<NSWindow, T>) {
    kind = InterfaceObjectKind::window;
  } else if constexpr (std::is_base_of_v<NSViewController, T>) {
    kind = InterfaceObjectKind::viewController;
  } else if constexpr (std::is_base_of_v<NSWindowController, T>) {
    kind = InterfaceObjectKind::windowController;
  } else if constexpr (std::is_base_of_v<NSButton, T>) {
    kind = InterfaceObjectKind::button;
  } else if constexpr (std::is_base_of_v<NSTextField, T>) {
    kind = InterfaceObjectKind::textField;
  } else if constexpr (std::is_base_of_v<NSControl, T>) {
    kind = InterfaceObjectKind::control;
  } else if constexpr (std::is_base_of_v<NSStackView, T>) {
    kind = InterfaceObjectKind::stackView;
  } else if constexpr (std::is_base_of_v<NSView, T>) {
    kind = InterfaceObjectKind::view;
  }
  return InterfaceClass{kind, [] { return id(std::make_shared<T>()); }};
}

// `registerInterfaceClass<OverlayWindow>("OverlayWindow")`; a later registration of the same
// name replaces the earlier one.
template <class T>
void registerInterfaceClass(const std::string& name) {
  registerInterfaceClass(name, interfaceClassFor<T>());
}
