/*
 * Keeps the table from class name to the recipe for making an instance, filled with the platform's
 * own classes when first built. Registration and lookup share that one table.
 */
#include "platform/appkit/InterfaceClasses.h"

#include <map>

#include "platform/appkit/NSImageView.h"
#include "platform/foundation/ProcessWide.h"

namespace {

using Registry = std::map<std::string, InterfaceClass>;

Registry& registry() {
  // The local type gives this table its own process-wide slot, apart from those of other callers.
  struct Tag;
  return processWide<Tag>([] {
    return Registry{
        {"NSObject", interfaceClassFor<NSObject>()},
        {"NSView", interfaceClassFor<NSView>()},
        {"NSImageView", interfaceClassFor<NSImageView>()},
        {"NSButton", interfaceClassFor<NSButton>()},
        {"NSTextField", interfaceClassFor<NSTextField>()},
        {"NSStackView", interfaceClassFor<NSStackView>()},
        {"NSWindow", interfaceClassFor<NSWindow>()},
        {"NSViewController", interfaceClassFor<NSViewController>()},
        {"NSWindowController", interfaceClassFor<NSWindowController>()},
    };
  });
}

}  // namespace

void registerInterfaceClass(const std::string& name, InterfaceClass interfaceClass) {
  registry()[name] = std::move(interfaceClass);
}

// Map entries stay in place when others are added; registering the same name again changes what
// this pointer shows.
const InterfaceClass* interfaceClassNamed(const std::string& name) {
  auto& classes = registry();
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : &it->second;
}
