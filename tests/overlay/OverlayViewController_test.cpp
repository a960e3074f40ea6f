// The controller's state: initial values, the icon-view pools and disabling the overlay.

#include "overlay/OverlayViewController.h"

#include <gtest/gtest.h>

#include "platform/appkit/NSCoder.h"
#include "platform/appkit/NSImageView.h"
#include "platform/events/CGEvent.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using overlay_testing::OverlayTest;

// Tab icons and Favorites bar icons are emptied by two methods that follow the same rules: image
// views move from the container to a pool, other views are dropped. The pool tests therefore run
// once per kind, through pointers to members, and the remaining tests cover the initial state, the
// outlets and disable().
class OverlayViewControllerTest : public OverlayTest {
 protected:
  // The method and the pool belong to the controller, the container to the fixture, so the
  // pointers are applied to different objects. The name only labels failures.
  struct Pool {
    const char* name;
    void (OverlayViewController::*empty)();
    std::vector<std::shared_ptr<NSImageView>> OverlayViewController::*cache;
    std::shared_ptr<NSView> OverlayTest::*container;
  };
  static std::vector<Pool> pools() {
    return {{"tab", &OverlayViewController::removeTabIconViews, &OverlayViewController::tabImageViewCache,
             &OverlayTest::tabContainer},
            {"bookmark", &OverlayViewController::removeBookmarkIconViews,
             &OverlayViewController::bookmarkImageViewCache, &OverlayTest::bookmarkContainer}};
  }
  // Plain NSView pointers let image views from a pool be compared by identity with the views
  // fill() returned. They own nothing and are valid only while those views live.
  static std::vector<NSView*> raw(const auto& views) {
    std::vector<NSView*> result;
    for (const auto& view : views) result.push_back(view.get());
    return result;
  }
};

TEST_F(OverlayViewControllerTest, BothInitialisersStartFromNothing) {
  NSCoder coder;
  auto decoded = std::make_shared<OverlayViewController>();
  ASSERT_TRUE(decoded->initWithCoder(coder));
  auto plain = std::make_shared<OverlayViewController>();
  plain->initWithNibName(std::nullopt, nullptr);
  // Both ways of creating a controller must end in the same state, so one set of checks serves
  // both.
  for (const auto& controller : {decoded, plain}) {
    EXPECT_TRUE(controller->safariAppObservers.empty());
    EXPECT_FALSE(controller->safariTemporaryObserver);
    EXPECT_TRUE(controller->eventTaps.empty());
    EXPECT_FALSE(controller->tabBarFrame);
    EXPECT_FALSE(controller->favoritesBarFrame);
    EXPECT_FALSE(controller->tabIconContainer());
    EXPECT_FALSE(controller->bookmarkIconContainer());
    EXPECT_TRUE(controller->tabImageViewCache.empty());
    EXPECT_TRUE(controller->bookmarkImageViewCache.empty());
    EXPECT_FALSE(controller->regularDisplayManager);
    EXPECT_FALSE(controller->technologyPreviewDisplayManager);
  }
}

TEST_F(OverlayViewControllerTest, DecodingFailsWhenTheBaseInitialiserFails) {
  NSCoder coder;
  // A plain NSObject stored where the base class expects its view makes the base initialiser fail,
  // and that failure has to be passed on.
  coder.encodeObject(std::make_shared<NSObject>(), "view");
  auto controller = std::make_shared<OverlayViewController>();
  EXPECT_FALSE(controller->initWithCoder(coder));
}

TEST_F(OverlayViewControllerTest, OutletsAreSetByKeyAndHoldTheirView) {
  auto controller = std::make_shared<OverlayViewController>();
  controller->initWithNibName(std::nullopt, nullptr);
  auto first = std::make_shared<NSView>();
  auto second = std::make_shared<NSView>();
  for (const char* key : {"tabIconContainer", "bookmarkIconContainer"}) {
    // Each outlet is set twice, so that replacing a view is tested as well as connecting one.
    controller->setValueForKey(KeyValue(first), key);
    EXPECT_EQ(controller->valueForKey(key).objectValue(), first) << key;
    controller->setValueForKey(KeyValue(second), key);
    EXPECT_EQ(controller->valueForKey(key).objectValue(), second) << key;
  }
  std::weak_ptr<NSView> released = first;
  // Gives up the test's own reference. The view can be gone only if both outlets have dropped it
  // too.
  first.reset();
  EXPECT_TRUE(released.expired()) << "the previous view is let go";
  EXPECT_EQ(controller->tabIconContainer(), second);
  EXPECT_EQ(controller->bookmarkIconContainer(), second);
}

TEST_F(OverlayViewControllerTest, EmptyingKeepsImageViewsInOrderAndDropsOtherViews) {
  for (const auto& pool : pools()) {
    auto controller = makeController();
    auto& container = *(this->*pool.container);
    const auto views = fill(container, 2, true);  // image, other, image
    ((*controller).*pool.empty)();
    EXPECT_TRUE(container.subviews().empty()) << pool.name;
    // Of the three views only the first and the third are image views; they keep their order, and
    // the one between them does not enter the pool.
    EXPECT_EQ(raw((*controller).*pool.cache), (std::vector<NSView*>{views[0].get(), views[2].get()})) << pool.name;
    // The dropped view is detached too, not only those that were pooled.
    for (const auto& view : views) EXPECT_FALSE(view->superview()) << pool.name;

    // Nothing left to empty: the pool stays as it is.
    ((*controller).*pool.empty)();
    EXPECT_EQ(((*controller).*pool.cache).size(), 2u) << pool.name;
  }
}

// Filling with 1 and later with 3 views must give the order first[0], second[0], second[1],
// second[2]. Putting new views in front, or replacing the pool, would fail here.
TEST_F(OverlayViewControllerTest, EmptyingAppendsBehindWhatThePoolHolds) {
  for (const auto& pool : pools()) {
    auto controller = makeController();
    auto& container = *(this->*pool.container);
    const auto first = fill(container, 1);
    ((*controller).*pool.empty)();
    const auto second = fill(container, 3);
    ((*controller).*pool.empty)();
    // The last view emptied is the one a refresh takes first.
    EXPECT_EQ(raw((*controller).*pool.cache),
              (std::vector<NSView*>{first[0].get(), second[0].get(), second[1].get(), second[2].get()}))
        << pool.name;
  }
}

TEST_F(OverlayViewControllerTest, EmptyingAnEmptyOrMissingContainerChangesNothing) {
  auto controller = makeController();
  controller->removeTabIconViews();
  // Emptying twice in a row must do no harm, since notifications can ask for it repeatedly.
  controller->removeTabIconViews();
  controller->removeBookmarkIconViews();
  EXPECT_TRUE(controller->tabImageViewCache.empty());
  EXPECT_TRUE(controller->bookmarkImageViewCache.empty());

  controller->setTabIconContainer(nullptr);
  controller->setBookmarkIconContainer(nullptr);
  // The fixture still holds this container, but the controller no longer knows it, so its two
  // views have to stay where they are.
  fill(*tabContainer, 2);
  controller->removeTabIconViews();
  controller->removeBookmarkIconViews();
  EXPECT_EQ(tabContainer->subviews().size(), 2u) << "an unconnected outlet is no container";
  EXPECT_TRUE(controller->tabImageViewCache.empty());
}

// Disabling does not empty the containers: the icons stay in place and are merely hidden along
// with the window.
TEST_F(OverlayViewControllerTest, DisableHidesTheOverlayAndForgetsTheBarsButKeepsTheIcons) {
  auto controller = makeController();
  auto window = placeInWindow(controller);
  controller->tabBarFrame = CGRectMake(100, 800, 1200, 24);
  controller->favoritesBarFrame = CGRectMake(100, 824, 1200, 22);
  fill(*bookmarkContainer, 2);
  // Without this check, a window that was never shown would pass the test below.
  ASSERT_TRUE(window->isVisible());

  controller->disable();
  EXPECT_FALSE(controller->tabBarFrame);
  EXPECT_FALSE(controller->favoritesBarFrame);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(bookmarkContainer->subviews().size(), 2u);
}

// The view is in no window here, so there is nothing to hide, but the frames and the taps still
// have to be dealt with.
TEST_F(OverlayViewControllerTest, DisableStopsTheTapsAlsoWithoutAWindow) {
  auto& safari = launchSafari();
  auto controller = makeController();
  controller->setupSafariAppObservers();
  ASSERT_EQ(controller->eventTaps.size(), 1u);
  // Taps are created disabled; renewing the window observers switches them on, which gives
  // disable() something to stop.
  renewWindowObservers(*controller, safari);
  ASSERT_TRUE(CGEventTapIsEnabled(controller->eventTaps[0]));
  controller->tabBarFrame = tabBarFrame(safari);

  controller->disable();
  EXPECT_FALSE(controller->tabBarFrame);
  EXPECT_FALSE(CGEventTapIsEnabled(controller->eventTaps[0]));
  EXPECT_EQ(controller->eventTaps.size(), 1u) << "the taps stay, to be enabled again";
}

}  // namespace
