/*
 * Gives the accessibility strings a single typed spelling, grouped by the part they play in a
 * query or a registration. They are compared as plain text at run time, so a changed letter still
 * compiles but no longer matches. Being inline constants over literals, they can be included
 * anywhere and remain valid for the whole run.
 */
#pragma once
// Names of accessibility attributes, roles, subroles, actions and notifications.

#include <string_view>

// Attributes
inline constexpr std::string_view NSAccessibilityRoleAttribute = "AXRole";
// Refines the role: a window's close button has the role AXButton and the subrole AXCloseButton.
inline constexpr std::string_view NSAccessibilitySubroleAttribute = "AXSubrole";
inline constexpr std::string_view NSAccessibilityRoleDescriptionAttribute = "AXRoleDescription";
inline constexpr std::string_view NSAccessibilityTitleAttribute = "AXTitle";
inline constexpr std::string_view NSAccessibilityDescriptionAttribute = "AXDescription";
inline constexpr std::string_view NSAccessibilityHelpAttribute = "AXHelp";
// The kind of value depends on the element, for instance a text for a text field and a number for
// a slider, so check it before use.
inline constexpr std::string_view NSAccessibilityValueAttribute = "AXValue";
inline constexpr std::string_view NSAccessibilityChildrenAttribute = "AXChildren";
inline constexpr std::string_view NSAccessibilityParentAttribute = "AXParent";
// A point held in an accessibility value, measured from the top left of the main screen with y
// growing downwards. AppKit's window coordinates start at the bottom left, so the two need
// converting.
inline constexpr std::string_view NSAccessibilityPositionAttribute = "AXPosition";
inline constexpr std::string_view NSAccessibilitySizeAttribute = "AXSize";
inline constexpr std::string_view NSAccessibilityRowsAttribute = "AXRows";
// Asked of the application element, as are the focused window, the main window and the frontmost
// state.
inline constexpr std::string_view NSAccessibilityWindowsAttribute = "AXWindows";
inline constexpr std::string_view NSAccessibilityFocusedWindowAttribute = "AXFocusedWindow";
inline constexpr std::string_view NSAccessibilityMainWindowAttribute = "AXMainWindow";
inline constexpr std::string_view NSAccessibilityFrontmostAttribute = "AXFrontmost";
inline constexpr std::string_view NSAccessibilityFocusedAttribute = "AXFocused";
inline constexpr std::string_view NSAccessibilityMainAttribute = "AXMain";
inline constexpr std::string_view NSAccessibilityTabsAttribute = "AXTabs";

// Roles
inline constexpr std::string_view NSAccessibilityApplicationRole = "AXApplication";
inline constexpr std::string_view NSAccessibilityWindowRole = "AXWindow";
inline constexpr std::string_view NSAccessibilityGroupRole = "AXGroup";
inline constexpr std::string_view NSAccessibilityToolbarRole = "AXToolbar";
inline constexpr std::string_view NSAccessibilityButtonRole = "AXButton";
inline constexpr std::string_view NSAccessibilityRadioButtonRole = "AXRadioButton";
inline constexpr std::string_view NSAccessibilityScrollAreaRole = "AXScrollArea";
inline constexpr std::string_view NSAccessibilityPopoverRole = "AXPopover";
inline constexpr std::string_view NSAccessibilitySplitGroupRole = "AXSplitGroup";
inline constexpr std::string_view NSAccessibilityTabGroupRole = "AXTabGroup";

// Subroles
inline constexpr std::string_view NSAccessibilityStandardWindowSubrole = "AXStandardWindow";
inline constexpr std::string_view NSAccessibilityCloseButtonSubrole = "AXCloseButton";
inline constexpr std::string_view NSAccessibilityMinimizeButtonSubrole = "AXMinimizeButton";
inline constexpr std::string_view NSAccessibilityFullScreenButtonSubrole = "AXFullScreenButton";
// A subrole, not a role: compare it with AXSubrole, since a search by role will not find it.
inline constexpr std::string_view NSAccessibilityTabButtonSubrole = "AXTabButton";

// Actions
inline constexpr std::string_view NSAccessibilityPressAction = "AXPress";
inline constexpr std::string_view NSAccessibilityRaiseAction = "AXRaise";

// Notifications
inline constexpr std::string_view NSAccessibilityApplicationActivatedNotification =
    "AXApplicationActivated";
// The watcher's list of application notifications spells this name and the next three as literals,
// so a change here does not reach it.
inline constexpr std::string_view NSAccessibilityApplicationDeactivatedNotification =
    "AXApplicationDeactivated";
inline constexpr std::string_view NSAccessibilityFocusedWindowChangedNotification =
    "AXFocusedWindowChanged";
inline constexpr std::string_view NSAccessibilityFocusedUIElementChangedNotification =
    "AXFocusedUIElementChanged";
inline constexpr std::string_view NSAccessibilityWindowCreatedNotification = "AXWindowCreated";
// Registered on the front window along with AXWindowResized, because either change moves the bars
// the icons lie over.
inline constexpr std::string_view NSAccessibilityWindowMovedNotification = "AXWindowMoved";
inline constexpr std::string_view NSAccessibilityWindowResizedNotification = "AXWindowResized";
// Concerns the new element itself. A registration on the tab bar hears it because registrations
// cover descendants.
inline constexpr std::string_view NSAccessibilityCreatedNotification = "AXCreated";
inline constexpr std::string_view NSAccessibilityLayoutChangedNotification = "AXLayoutChanged";
// Registered on each tab by prepareSafariWindowObservers, together with the bulk change names.
inline constexpr std::string_view NSAccessibilityValueChangedNotification = "AXValueChanged";
inline constexpr std::string_view NSAccessibilityTitleChangedNotification = "AXTitleChanged";
inline constexpr std::string_view NSAccessibilityMovedNotification = "AXMoved";
inline constexpr std::string_view NSAccessibilityResizedNotification = "AXResized";
inline constexpr std::string_view NSAccessibilityUIElementDestroyedNotification =
    "AXUIElementDestroyed";
