/*
 * Keeps the model of a running Safari, its windows, tabs, popovers and scroll areas, and carries
 * each edit out to the accessibility tree and the window server. The editing methods pass a lambda
 * to `change`, which compares snapshots taken before and after it, posts the resulting notices and
 * brings both outside views up to date. Window order is the order of `windows_`, front first,
 * while `extras_` ties each window id to its window server number and the frame to restore after
 * full screen. `Browsers` owns one model per Safari process, and takes it apart when the process
 * terminates.
 */
#include "platform/sim/safari/Safari.h"

#include <algorithm>
#include <utility>

#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/SafariAccessibility.h"
#include "platform/sim/safari/SafariDrawing.h"
#include "platform/sim/safari/SafariLayout.h"
#include "platform/sim/safari/SafariNotifications.h"
#include "platform/sim/safari/SafariScriptingAnswers.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace sim {

bool isSafariBundleIdentifier(std::string_view bundleIdentifier) {
  return bundleIdentifier == kSafariBundleIdentifier ||
         bundleIdentifier == kSafariTechnologyPreviewBundleIdentifier;
}

namespace {
// A window in full screen fills the screen that holds its centre, else the first screen.
std::optional<CGRect> fullScreenFrame(const std::vector<CGRect>& screens, const CGRect& frame) {
  // Without a screen there is no frame to fill, so the callers leave the window as it is, not in
  // full screen.
  if (screens.empty()) return std::nullopt;
  // With two screens 1440 wide side by side, a window at x 1300 and 400 wide has its centre at
  // 1500 and fills the second screen, although its left edge is on the first.
  const CGPoint center{CGRectGetMinX(frame) + frame.size.width / 2,
                       CGRectGetMinY(frame) + frame.size.height / 2};
  for (const auto& screen : screens) {
    if (CGRectContainsPoint(screen, center)) return screen;
  }
  return screens.front();
}
}  // namespace

// Falls back to 0 when no tab is marked, so `selectedTab` needs at least one tab. That holds
// because `openWindow` adds an "Untitled" tab to an empty list and `closeTab` closes the window
// rather than removing its last tab.
std::size_t SafariWindow::selectedIndex() const {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].selected) return i;
  }
  return 0;
}

// The accessibility model is made first because its tree is what gets attached to the server. At
// this point the tree holds just the application element; windows join it in the `sync` that
// `change` runs.
Safari::Safari(Mac& mac, std::shared_ptr<Process> process)
    : mac_(mac), process_(std::move(process)) {
  accessibility_ = std::make_unique<SafariAccessibility>(mac, *this);
  mac.service<AccessibilityServer>().attach(pid(), accessibility_->tree());
  scriptingAnswers_ = std::make_unique<SafariScriptingAnswers>(mac, *this);
}

// Defined here, where the accessibility and scripting types are complete; the header only declares
// them, and a `unique_ptr` cannot delete an incomplete type.
Safari::~Safari() = default;

const SafariWindow* Safari::window(int windowID) const {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [windowID](const SafariWindow& w) { return w.id == windowID; });
  return it == windows_.end() ? nullptr : &*it;
}

// Reuses the const search; the cast is sound because this method runs on a non-const object. The
// pointer goes stale as soon as `windows_` gains, loses or reorders elements, so look it up again
// after such an edit.
SafariWindow* Safari::findWindow(int windowID) {
  return const_cast<SafariWindow*>(std::as_const(*this).window(windowID));
}

std::optional<SafariWindowLayout> Safari::layout(int windowID) const {
  const auto* w = window(windowID);
  if (!w) return std::nullopt;
  return layOutSafariWindow(*w);
}

// Tab ids count up across all windows and are not reused. The accessibility elements are keyed by
// them, so a tab keeps its element when its index changes.
SafariTab Safari::makeTab(const SafariTabSpec& spec) {
  SafariTab tab;
  tab.id = nextTabID_++;
  tab.title = spec.title;
  tab.url = spec.url;
  tab.selected = spec.selected;
  tab.pinned = spec.pinned;
  tab.label = spec.label;
  return tab;
}

// The edit runs exactly once, between the two snapshots, so a lambda may move its captured
// arguments into the model. An edit that returns early still passes through the comparison and
// both syncs.
void Safari::change(const std::function<void()>& edit) {
  const auto before = takeSafariSnapshot(*this);
  edit();
  const auto after = takeSafariSnapshot(*this);
  const auto notices = safariChangeNotices(before, after);
  // What is gone is posted while it is still in the tree, so registrations on its ancestors
  // hear it; the rest once the tree shows the change.
  for (const auto& n : notices) {
    if (n.name == NSAccessibilityUIElementDestroyedNotification) accessibility_->post(n);
  }
  // The tree is synced before the remaining notices go out: a new window or tab has no element to
  // post on until then, and cached layouts would still give the old frames.
  accessibility_->sync();
  syncServerWindows();
  for (const auto& n : notices) {
    if (n.name != NSAccessibilityUIElementDestroyedNotification) accessibility_->post(n);
  }
}

// The callbacks capture the window's id and not the reference, since elements of `windows_` move
// when windows are opened, closed or reordered. Drawing looks the window up each time and paints
// nothing once it is gone. The frame stored in `extras_` is the one a later exit from full screen
// goes back to.
void Safari::addServerWindow(SafariWindow& window) {
  const int id = window.id;
  ServerWindow server;
  server.owner = pid();
  server.frame = window.frame;
  server.visible = true;
  server.title = window.selectedTab().title;
  server.handleMouse = [this, id](const MouseEvent& event) { handleMouse(id, event); };
  server.draw = [this, id](cairo_t* cr) {
    const auto* w = this->window(id);
    if (!w) return;
    drawSafariWindow(cr, *w, layOutSafariWindow(*w),
                     mac_.screens.empty() ? 0 : CGRectGetMaxY(mac_.screens.front()));
  };
  const int number = mac_.service<WindowServer>().addWindow(std::move(server));
  extras_.push_back({id, number, window.frame});
}

void Safari::syncServerWindows() {
  auto& server = mac_.service<WindowServer>();
  // The predicate also removes the server window, so an entry and its window on screen disappear
  // together.
  std::erase_if(extras_, [&](const WindowExtras& x) {
    if (window(x.windowID)) return false;
    server.removeWindow(x.serverWindow);
    return true;
  });
  // Back to front, so the server's order ends as Safari's.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    auto x = std::find_if(extras_.begin(), extras_.end(),
                          [&](const WindowExtras& e) { return e.windowID == it->id; });
    if (x == extras_.end()) continue;
    if (auto* s = server.window(x->serverWindow)) {
      s->frame = it->frame;
      s->title = it->selectedTab().title;
    }
  }
  if (!windows_.empty()) {
    auto x = std::find_if(extras_.begin(), extras_.end(),
                          [&](const WindowExtras& e) { return e.windowID == windows_.front().id; });
    if (x != extras_.end()) {
      // Only a change of Safari's front window reorders the server's list.
      const auto order = server.windowsFrontToBack();
      auto mine = std::find_if(order.begin(), order.end(),
                               [&](const ServerWindow* w) { return w->owner == pid(); });
      // Compares Safari's front window with the frontmost one the server lists for this process.
      // When they already agree nothing is raised, so changing a title in a background Safari does
      // not bring it over other applications.
      if (mine != order.end() && (*mine)->windowNumber != x->serverWindow)
        server.orderFront(x->serverWindow);
    }
  }
}

int Safari::openWindow(const SafariWindowSpec& spec) {
  // The id is taken outside the edit so that it can be returned; ids start at 101 and are not
  // reused.
  const int id = nextWindowID_++;
  change([&] {
    SafariWindow w;
    w.id = id;
    w.frame = spec.frame;
    w.favorites = spec.favorites;
    for (const auto& t : spec.tabs) w.tabs.push_back(makeTab(t));
    if (w.tabs.empty()) w.tabs.push_back(makeTab({"Untitled"}));
    // Exactly one selected: the first that says so, else the first.
    auto selected =
        std::find_if(w.tabs.begin(), w.tabs.end(), [](const SafariTab& t) { return t.selected; });
    if (selected == w.tabs.end()) selected = w.tabs.begin();
    // Compares addresses, so one tab stays selected even when several specs ask for it: flags
    // false, true, true leave just the second tab selected.
    for (auto& t : w.tabs) t.selected = &t == &*selected;
    windows_.insert(windows_.begin(), std::move(w));
    // Must come before the full-screen step below, because it records the window's ordinary frame.
    // In the other order, leaving full screen would restore the screen's frame.
    addServerWindow(windows_.front());
    if (spec.fullScreen) {
      auto& front = windows_.front();
      if (auto screen = fullScreenFrame(mac_.screens, front.frame)) {
        front.frame = *screen;
        front.fullScreen = true;
      }
    }
  });
  return id;
}

void Safari::closeWindow(int windowID) {
  change([&] {
    std::erase_if(windows_, [windowID](const SafariWindow& w) { return w.id == windowID; });
  });
}

void Safari::focusWindow(int windowID) {
  change([&] {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [windowID](const SafariWindow& w) { return w.id == windowID; });
    // Rotating moves the window to the front and keeps the relative order of the others: focusing
    // C in A, B, C gives C, A, B.
    if (it != windows_.end()) std::rotate(windows_.begin(), it, it + 1);
  });
}

void Safari::moveWindow(int windowID, CGPoint origin) {
  change([&] {
    auto* w = findWindow(windowID);
    // In full screen the frame has to stay equal to the screen's, so a move is ignored;
    // `resizeWindow` does the same.
    if (w && !w->fullScreen) w->frame.origin = origin;
  });
}

void Safari::resizeWindow(int windowID, CGSize size) {
  change([&] {
    auto* w = findWindow(windowID);
    if (!w || w->fullScreen) return;
    // The origin is the bottom left, so keeping the top edge means moving y. A window at y 100
    // with height 600 has its top at 700; at height 400 its y becomes 300.
    const CGFloat top = CGRectGetMaxY(w->frame);
    w->frame.size = size;
    w->frame.origin.y = top - size.height;
  });
}

void Safari::setFullScreen(int windowID, bool fullScreen) {
  change([&] {
    auto* w = findWindow(windowID);
    // Asking for the present state must do nothing: a second switch to full screen would save the
    // screen's frame over the one to return to.
    if (!w || w->fullScreen == fullScreen) return;
    auto x = std::find_if(extras_.begin(), extras_.end(),
                          [windowID](const WindowExtras& e) { return e.windowID == windowID; });
    if (fullScreen) {
      auto screen = fullScreenFrame(mac_.screens, w->frame);
      if (!screen) return;
      if (x != extras_.end()) x->frameBeforeFullScreen = w->frame;
      w->frame = *screen;
      w->fullScreen = true;
    } else {
      if (x != extras_.end()) w->frame = x->frameBeforeFullScreen;
      w->fullScreen = false;
    }
  });
}

void Safari::openTab(int windowID, const SafariTabSpec& spec, std::optional<std::size_t> index) {
  change([&] {
    auto* w = findWindow(windowID);
    if (!w) return;
    auto tab = makeTab(spec);
    if (tab.selected) {
      for (auto& t : w->tabs) t.selected = false;
    }
    // An index past the end is cut to the end: with three tabs, index 9 inserts at 3.
    const std::size_t at = std::min(index.value_or(w->tabs.size()), w->tabs.size());
    w->tabs.insert(w->tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  });
}

void Safari::closeTab(int windowID, std::size_t index) {
  auto* w = findWindow(windowID);
  if (!w || index >= w->tabs.size()) return;
  // A window must keep at least one tab, so the last one takes the window with it. This goes
  // through `closeWindow`'s own `change`, and no tab edit is made here.
  if (w->tabs.size() == 1) return closeWindow(windowID);
  change([&] {
    const bool wasSelected = w->tabs[index].selected;
    // `wasSelected` is read first because the erase shifts the later tabs into this index. Closing
    // the selected tab 2 of three leaves two tabs and selects min(2, 1) = 1; closing tab 0 selects
    // the new tab 0.
    w->tabs.erase(w->tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Safari selects the tab that moved into the closed one's place, or the new last one.
    if (wasSelected) w->tabs[std::min(index, w->tabs.size() - 1)].selected = true;
  });
}

void Safari::selectTab(int windowID, std::size_t index) {
  change([&] {
    auto* w = findWindow(windowID);
    if (!w || index >= w->tabs.size()) return;
    for (std::size_t i = 0; i < w->tabs.size(); ++i) w->tabs[i].selected = i == index;
  });
}

void Safari::moveTab(int windowID, std::size_t from, std::size_t to) {
  change([&] {
    auto* w = findWindow(windowID);
    if (!w || from >= w->tabs.size()) return;
    auto tab = std::move(w->tabs[from]);
    w->tabs.erase(w->tabs.begin() + static_cast<std::ptrdiff_t>(from));
    // `to` is the position in the finished list, since it is applied after the removal: moving 0
    // to 2 in A, B, C gives B, C, A. The tab keeps its id and its selection.
    const std::size_t at = std::min(to, w->tabs.size());
    w->tabs.insert(w->tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  });
}

// The label is replaced along with the title, so a call without one clears the earlier label.
void Safari::setTabTitle(int windowID, std::size_t index, std::string title,
                         std::optional<std::string> label) {
  change([&] {
    auto* w = findWindow(windowID);
    if (!w || index >= w->tabs.size()) return;
    w->tabs[index].title = std::move(title);
    w->tabs[index].label = std::move(label);
  });
}

void Safari::showPopover(int windowID, std::size_t button, CGRect frame) {
  const auto* w = window(windowID);
  if (!w || button >= safariToolbarButtonTitles().size()) return;
  // A new popover replaces the one shown: that one closes first.
  if (w->popover) hidePopover(windowID);
  // Showing is a change of its own, after the hiding one, so that `sync` has dropped the old
  // popover's element. Swapped in a single edit, that element would be kept, still parented to the
  // previous button.
  change([&] { findWindow(windowID)->popover = SafariPopover{button, frame}; });
}

void Safari::hidePopover(int windowID) {
  change([&] {
    if (auto* w = findWindow(windowID)) w->popover.reset();
  });
}

int Safari::addScrollArea(CGRect frame) {
  const int id = nextScrollAreaID_++;
  change([&] { scrollAreas_.push_back({id, frame}); });
  return id;
}

void Safari::removeScrollArea(int scrollAreaID) {
  change([&] {
    std::erase_if(scrollAreas_,
                  [scrollAreaID](const SafariScrollArea& a) { return a.id == scrollAreaID; });
  });
}

void Safari::handleMouse(int windowID, const MouseEvent& event) {
  if (event.kind != MouseEventKind::leftDown && event.kind != MouseEventKind::rightDown) return;
  // A click into a window of an application in the background brings both forward.
  auto& applications = mac_.service<Applications>();
  if (!applications.isActive(pid())) applications.activate(pid());
  if (!windows_.empty() && windows_.front().id != windowID) focusWindow(windowID);
  // The clicked window also comes in front of other applications' windows.
  auto x = std::find_if(extras_.begin(), extras_.end(),
                        [windowID](const WindowExtras& e) { return e.windowID == windowID; });
  if (x != extras_.end()) mac_.service<WindowServer>().orderFront(x->serverWindow);
  // A right click only brings the window forward; selecting a tab takes the left button.
  if (event.kind != MouseEventKind::leftDown) return;
  const auto l = layout(windowID);
  if (!l) return;
  for (std::size_t i = 0; i < l->tabs.size(); ++i) {
    if (CGRectContainsPoint(l->tabs[i].frame, event.location)) {
      // A click on the tab already selected skips the whole snapshot and sync round.
      if (!window(windowID)->tabs[i].selected) selectTab(windowID, i);
      return;
    }
  }
}

// Posts directly, without `change`, so no snapshot is taken and the model and tree stay as they
// are.
void Safari::postAccessibilityNotice(const SafariNotice& notice) { accessibility_->post(notice); }

std::size_t Safari::accessibilityReadCount() const { return accessibility_->tree()->readCount(); }

void Safari::setAccessibilityAnswerDelay(double seconds) {
  accessibility_->tree()->answerDelay = seconds;
}

void Safari::setAccessibilityHangs(bool hangs) { accessibility_->tree()->hangs = hangs; }

void Safari::afterAccessibilityReads(std::size_t reads, std::function<void()> action) {
  accessibility_->tree()->afterReads(reads, std::move(action));
}

// Browsers

Browsers::Browsers(Mac& mac) : mac_(mac) {
  // Safari's models use these; made first, they end after the models.
  mac.service<WindowServer>();
  mac.service<AccessibilityServer>();
  mac.service<Applications>();
  processToken_ = mac.processes().listen([this](ProcessChange change, const auto& process) {
    if (change != ProcessChange::terminated) return;
    auto it = std::find_if(safaris_.begin(), safaris_.end(),
                           [&](const auto& s) { return s->pid() == process->pid; });
    if (it == safaris_.end()) return;
    auto& server = mac_.service<WindowServer>();
    mac_.service<AccessibilityServer>().detach(process->pid);
    // Its windows leave the screen with it.
    std::vector<int> numbers;
    // The numbers are collected first so that no window is removed while the server's list is
    // being walked. The windows' callbacks and the accessibility getters point into the Safari
    // model, so both are taken away before it is erased.
    for (const auto* w : server.windowsFrontToBack()) {
      if (w->owner == process->pid) numbers.push_back(w->windowNumber);
    }
    for (int n : numbers) server.removeWindow(n);
    safaris_.erase(it);
  });
}

Browsers::~Browsers() = default;

void Browsers::install(std::string_view bundleIdentifier, std::string version) {
  const bool preview = bundleIdentifier == kSafariTechnologyPreviewBundleIdentifier;
  const std::string name = preview ? "Safari Technology Preview" : "Safari";
  mac_.service<Applications>().install(
      {std::string(bundleIdentifier), name, std::move(version), "/Applications/" + name + ".app"});
}

Safari& Browsers::launch(std::string_view bundleIdentifier,
                         const std::vector<SafariWindowSpec>& windows) {
  auto& applications = mac_.service<Applications>();
  if (!applications.installed(bundleIdentifier)) install(bundleIdentifier, "11.1.2");
  auto process = applications.launch(bundleIdentifier);
  // The lookup relies on `Applications::launch` having passed the process to `attach` by the time
  // it returns.
  Safari& safari = *this->safari(process->pid);
  // Each window opens in front of the last, so the specs are taken in reverse: for A, B it opens
  // B, then A, and A ends in front.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) safari.openWindow(*it);
  return safari;
}

Safari& Browsers::attach(const std::shared_ptr<Process>& process) {
  // Held by pointer, so references handed out earlier stay valid when the vector grows.
  safaris_.push_back(std::make_unique<Safari>(mac_, process));
  return *safaris_.back();
}

Safari* Browsers::safari(pid_t pid) const {
  for (const auto& s : safaris_) {
    if (s->pid() == pid) return s.get();
  }
  return nullptr;
}

Safari* Browsers::running(std::string_view bundleIdentifier) const {
  for (const auto& s : safaris_) {
    if (s->bundleIdentifier() == bundleIdentifier) return s.get();
  }
  return nullptr;
}

std::vector<Safari*> Browsers::all() const {
  std::vector<Safari*> result;
  for (const auto& s : safaris_) result.push_back(s.get());
  return result;
}

}  // namespace sim
