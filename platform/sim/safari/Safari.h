#pragma once
// The simulated Safari (Safari Technology Preview is the same model under its own bundle
// identifier): windows front to back, each with tabs, a toolbar whose buttons can hold a popover
// and a Favorites bar, plus the application's scroll areas that can lie over tabs. Every change
// posts Safari's accessibility notifications afterwards, through the observers' run-loop sources.
//
// Reading: `windows()` is front to back; the first window is the focused one (window 1 of the
// scripting answers). Windows have ids that never change; tabs are addressed by index within
// their window, and also carry an id of their own.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/sim/Processes.h"
#include "platform/sim/safari/SafariLayout.h"

namespace sim {

class Mac;
struct MouseEvent;
struct SafariNotice;
class SafariAccessibility;
class SafariScriptingAnswers;
struct SafariWindowLayout;

inline constexpr std::string_view kSafariBundleIdentifier = "com.apple.Safari";
inline constexpr std::string_view kSafariTechnologyPreviewBundleIdentifier =
    "com.apple.SafariTechnologyPreview";
bool isSafariBundleIdentifier(std::string_view bundleIdentifier);

// Plain descriptions of what to open, as a scene or a test gives them.
struct SafariTabSpec {
  std::string title;
  std::optional<std::string> url;
  bool selected = false;
  bool pinned = false;               // narrow, at a fixed width, like Safari's pinned tabs
  std::optional<std::string> label;  // the accessibility description, when it differs from title
};

struct SafariBookmark {
  std::string title;
  std::string help;  // the bookmark's address as given: white space, U+200E, "…" are kept
};

struct SafariWindowSpec {
  CGRect frame;  // screen coordinates, origin bottom left of the first screen
  bool fullScreen = false;
  std::vector<SafariTabSpec> tabs;  // at least one tab is opened; the first is selected unless
                                    // another says so
  std::vector<SafariBookmark> favorites;
};

struct SafariTab {
  int id = 0;
  std::string title;
  std::optional<std::string> url;
  bool selected = false;  // exactly one tab of a window is selected
  bool pinned = false;
  std::optional<std::string> label;
};

struct SafariPopover {
  std::size_t button = 0;  // index among the toolbar's buttons
  CGRect frame;            // screen coordinates
};

struct SafariWindow {
  int id = 0;
  CGRect frame;  // screen coordinates; the screen's frame while in full screen
  bool fullScreen = false;
  std::vector<SafariTab> tabs;
  std::vector<SafariBookmark> favorites;
  std::optional<SafariPopover> popover;

  std::size_t selectedIndex() const;
  const SafariTab& selectedTab() const { return tabs[selectedIndex()]; }
};

struct SafariScrollArea {
  int id = 0;
  CGRect frame;  // screen coordinates
};

// How the model answers Apple events; the scripting side reads and counts here.
enum class SafariScripting { ok, fail, timeout };

class Safari {
 public:
  Safari(Mac& mac, std::shared_ptr<Process> process);
  Safari(const Safari&) = delete;
  Safari& operator=(const Safari&) = delete;
  ~Safari();

  pid_t pid() const { return process_->pid; }
  const std::string& bundleIdentifier() const { return process_->bundleIdentifier; }
  const std::string& name() const { return process_->name; }

  // Front to back: windows().front() is the focused window.
  const std::vector<SafariWindow>& windows() const { return windows_; }
  const SafariWindow* window(int windowID) const;
  const SafariWindow* focusedWindow() const { return windows_.empty() ? nullptr : &windows_[0]; }
  const std::vector<SafariScrollArea>& scrollAreas() const { return scrollAreas_; }
  // Where everything of a window lies on screen; null for an unknown window.
  std::optional<SafariWindowLayout> layout(int windowID) const;

  // Changes. Unknown windows and indices change nothing.
  int openWindow(const SafariWindowSpec& spec);  // in front; returns its id
  void closeWindow(int windowID);
  void focusWindow(int windowID);
  void moveWindow(int windowID, CGPoint origin);
  void resizeWindow(int windowID, CGSize size);  // keeps the top-left corner, as dragging does
  void setFullScreen(int windowID, bool fullScreen);
  // Inserts at `index` (the end when missing); closing a window's last tab closes the window.
  void openTab(int windowID, const SafariTabSpec& spec, std::optional<std::size_t> index = {});
  void closeTab(int windowID, std::size_t index);
  void selectTab(int windowID, std::size_t index);
  void moveTab(int windowID, std::size_t from, std::size_t to);
  void setTabTitle(int windowID, std::size_t index, std::string title,
                   std::optional<std::string> label = {});
  void showPopover(int windowID, std::size_t button, CGRect frame);
  void hidePopover(int windowID);
  int addScrollArea(CGRect frame);
  void removeScrollArea(int scrollAreaID);

  // Posts one notification as the real Safari sometimes does on its own (a tab that slides
  // while the model shows no change), for tests of what the observers hear.
  void postAccessibilityNotice(const SafariNotice& notice);

  // A mouse event the window server routed to one of its windows.
  void handleMouse(int windowID, const MouseEvent& event);

  // Accessibility: every read is counted; answers can be slowed down or never come; an action
  // can run in the middle of a walk (after the given number of further reads).
  std::size_t accessibilityReadCount() const;
  void setAccessibilityAnswerDelay(double seconds);
  void setAccessibilityHangs(bool hangs);
  void afterAccessibilityReads(std::size_t reads, std::function<void()> action);

  // The scripting side's state: how Apple events are answered, and how many arrived.
  SafariScripting scripting = SafariScripting::ok;
  std::size_t appleEventCount = 0;
  // What it answers, and the requests it got.
  SafariScriptingAnswers& scriptingAnswers() { return *scriptingAnswers_; }

  // Texts Safari gives its bars, in the language it runs in.
  std::string tabBarDescription = "Tab bar";
  std::string favoritesBarDescription = "Favorites bar";

 private:
  struct Snapshot;
  SafariWindow* findWindow(int windowID);
  // Every change goes through here: `change` edits the model, then Safari's notifications are
  // posted and the window server learns the new frames.
  void change(const std::function<void()>& edit);
  void addServerWindow(SafariWindow& window);
  void syncServerWindows();
  SafariTab makeTab(const SafariTabSpec& spec);

  Mac& mac_;
  std::shared_ptr<Process> process_;
  std::vector<SafariWindow> windows_;
  std::vector<SafariScrollArea> scrollAreas_;
  struct WindowExtras {
    int windowID;
    int serverWindow;
    CGRect frameBeforeFullScreen;
  };
  std::vector<WindowExtras> extras_;
  std::unique_ptr<SafariAccessibility> accessibility_;
  std::unique_ptr<SafariScriptingAnswers> scriptingAnswers_;
  int nextWindowID_ = 101;
  int nextTabID_ = 1;
  int nextScrollAreaID_ = 1;
  std::optional<int> mouseDownTab_;
};

// The Safari models of the running Safari processes.
class Browsers {
 public:
  explicit Browsers(Mac& mac);
  ~Browsers();

  // Installs a Safari flavour's bundle ("/Applications/Safari.app" or
  // "/Applications/Safari Technology Preview.app") with that short version.
  void install(std::string_view bundleIdentifier, std::string version);
  // Launches the installed flavour (installing it first when missing, at version "11.1.2"; a
  // running one is taken as it is) and opens the windows; the first spec ends up in front.
  Safari& launch(std::string_view bundleIdentifier,
                 const std::vector<SafariWindowSpec>& windows = {});

  Safari* safari(pid_t pid) const;
  Safari* running(std::string_view bundleIdentifier) const;
  std::vector<Safari*> all() const;

  // Applications::launch hands every Safari process here.
  Safari& attach(const std::shared_ptr<Process>& process);

 private:
  Mac& mac_;
  std::vector<std::unique_ptr<Safari>> safaris_;
  std::shared_ptr<void> processToken_;
};

}  // namespace sim
