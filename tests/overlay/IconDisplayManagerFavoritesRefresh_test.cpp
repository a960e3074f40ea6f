/*
 * Drives the refresh of Safari's Favorites bar icons and checks what it leaves behind. A run takes
 * the children of a window, finds the bar among them, turns the help text of its buttons into
 * addresses, asks the icon stores for them and puts small image views into the overlay's bookmark
 * container. Results are read from the controller's bar frame, the container, the pool of spare
 * views, the log and the usage events. Some tests use a simulated Safari, whose layout supplies
 * the expected positions; others use hand-made elements for exact frames and odd attributes. A
 * display manager has to exist before a refresh, and the log level has to be set before the run
 * whose messages are checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faviconstores/Safari11FaviconCache.h"
#include "platform/graphics/RectDescription.h"
#include "tests/overlay/BarRefreshTest.h"
#include "tests/support/FaviconStores.h"

namespace {

using namespace bar_refresh_test;
using testing::ElementsAre;
using testing::IsEmpty;
using Question = RecordingStore::Question;

// The start of the log message; the bar names the manager was given follow it as a bracketed,
// quoted list.
constexpr const char* notFoundMessage =
    "refreshBookmarkFavicons favorites bar not found, favoritesBarStringLocalizations = ";

// Adds to the shared fixture a one-call refresh and builders for bars and buttons, so a test
// states just the frames and attributes it is about.
class FavoritesRefreshTest : public BarRefreshTest {
 protected:
  // The overlay as the tab refresh leaves it: over Safari's front window.
  void placeOverlayOverSafari() { overlayWindow->setFrame(safari->windows().front().frame, true); }

  // Goes through the manager member, which is null until makeDisplayManager has run. A test that
  // makes several managers refreshes with the latest one.
  void refresh(const std::vector<AXUIElementRef>& windowChildren) {
    manager->refreshBookmarkFavicons(controller, windowChildren, nullptr);
  }

  // A Favorites bar of hand-made buttons: each a frame and the attributes it has.
  AXUIElementRef bar(CGRect frame, const std::vector<AXUIElementRef>& buttons) {
    // The group role lets the bar be found by its shape, without a description, as long as its
    // frame is no more than 30 high; the bars built here are 22 high.
    return element(joined({{"AXRole", text("AXGroup")},
                           {"AXChildren", AXAttributeValue::fromElements(buttons)}},
                          frameAttributes(frame)));
  }
  // No role is set: the refresh handles whatever children the bar has. The frame is appended to
  // the given attributes, so callers pass only the help text or title.
  AXUIElementRef button(CGRect frame, Attributes attributes) {
    return element(joined(std::move(attributes), frameAttributes(frame)));
  }
};

// Runs the real Safari 11 store against the simulated Safari, so address clean-up, lookup, image
// loading and placement are checked together.
TEST_F(FavoritesRefreshTest, IconsSitAtTheLeftEdgeOfTheButtonsWhoseAddressHasOne) {
  testing_support::Safari11Store db;
  db.addPage("https://www.example.com/", "A1");
  db.addIconFile("A1", testing_support::makePNG(32, 32));
  db.addPage("http://old.example.org/", "B2");
  db.addIconFile("B2", testing_support::makePNG(16, 16));
  makeDisplayManager({safari11FaviconCache()});
  // The first help text carries a space, a left-to-right mark and a newline around its address,
  // and the third has no scheme, yet both must reach the stored pages. The second has no page in
  // the store and must leave a gap without shifting the icon after it.
  launchSafari({{CGRectMake(100, 60, 1200, 800),
                 false,
                 {{"Example Domain", "https://www.example.com/", true}},
                 {{"Example", " \u200Ehttps://www.example.com/\n"},
                  {"Missing", "https://missing.example.net/"},
                  {"Old", "old.example.org/"}}}});
  placeOverlayOverSafari();
  // Level 1 brings the reasons for skipped buttons and the closing count; the per-button details
  // asked for at level 2 stay out of the log.
  setDefault("logVerbosity", PropertyList(std::int64_t{1}));

  refresh(frontWindowChildren());

  const auto layout = frontLayout();
  // Stops the test here if the layout differs, because the buttons are indexed below.
  ASSERT_EQ(layout.favoriteButtons.size(), 3u);
  EXPECT_EQ(controller->favoritesBarFrame, layout.favoritesBar);
  // A 12-point square centred on the button's left edge, hence 6 to the left. The 3 points up
  // centre it in a button 18 high: 3 + 12 + 3.
  auto iconAt = [](CGRect button) { return CGRectMake(button.origin.x - 6, button.origin.y + 3, 12, 12); };
  EXPECT_THAT(iconScreenFrames(*bookmarkContainer),
              ElementsAre(iconAt(layout.favoriteButtons[0].frame), iconAt(layout.favoriteButtons[2].frame)));
  const auto images = iconImages(*bookmarkContainer);
  ASSERT_EQ(images.size(), 2u);
  // The file path shows which page an image came from, so two icons in the right places but
  // swapped would still fail.
  EXPECT_EQ(images[0]->sourcePath(), db.iconFolder() + testing_support::Safari11Store::iconFileName("A1"));
  EXPECT_EQ(images[1]->sourcePath(), db.iconFolder() + testing_support::Safari11Store::iconFileName("B2"));
  EXPECT_THAT(logged(), ElementsAre("refreshBookmarkFavicons no image found",
                                    "refreshBookmarkFavicons done with 2 favorites drawn"));
  EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 0u);
}

// The key is checked through the questions a store receives, since the text conversion has no
// result of its own to look at.
TEST_F(FavoritesRefreshTest, TheHelpTextBecomesTheLookupKey) {
  struct Case {
    const char* help;
    std::optional<std::string> key;  // nothing: skipped as empty
  };
  const Case cases[] = {
      {" \u200Ehttps://www.example.com/\n", "https://www.example.com/"},
      {"HTTPS://Example.COM/Path", "HTTPS://Example.COM/Path"},
      {"httpbin.org/get", "httpbin.org/get"},
      {"http\u0301s.example/", "http://http\u0301s.example/"},  // the fourth letter is no "p"
      {"Example.com/a", "http://Example.com/a"},
      {"example.com/a*b\u2026", "http://example.com/a[*]b*"},
      {"\u3000\u00a0\t\u2028\u0085\u200E", std::nullopt},
      {"\u200Fexample.org", "http://\u200Fexample.org"},  // only the left-to-right mark is trimmed
  };
  // Has no answers, so each key that reaches it is recorded and ends in "no image found"; no icon
  // is drawn.
  auto store = std::make_shared<RecordingStore>();
  makeDisplayManager({store});
  std::vector<AXUIElementRef> buttons;
  std::vector<Question> expected;
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    buttons.push_back(button(CGRectMake(20 + 40 * i, 500, 30, 18), {{"AXHelp", text(cases[i].help)}}));
    if (cases[i].key) {
      // True because the refresh has already bracketed the stars itself; a store that escaped the
      // key again would look for something else.
      expected.push_back({*cases[i].key, true});
      messages.push_back("refreshBookmarkFavicons no image found");
    } else {
      messages.push_back("refreshBookmarkFavicons help string is empty");
    }
  }
  messages.push_back("refreshBookmarkFavicons done with 0 favorites drawn");
  setDefault("logVerbosity", PropertyList(std::int64_t{1}));

  refresh({bar(CGRectMake(0, 495, 800, 22), buttons)});

  // Comparing the whole list also catches a question asked for the blank text, a repeated one or a
  // changed order.
  EXPECT_EQ(store->questions, expected);
  EXPECT_EQ(logged(), messages);
}

// Both later stores know the first address, so the order of the stores decides which image is
// shown.
TEST_F(FavoritesRefreshTest, TheStoresAreAskedInOrderUntilOneHasTheIcon) {
  auto first = std::make_shared<RecordingStore>();
  auto second = std::make_shared<RecordingStore>();
  auto third = std::make_shared<RecordingStore>();
  // Two equal-looking images as separate objects; the shared pointers are compared by identity,
  // which tells the stores apart.
  const auto fromSecond = squareIcon(), fromThird = squareIcon();
  second->answer("http://b.example/", fromSecond);
  third->answer("http://b.example/", fromThird);
  third->answer("http://c.example/", fromThird);
  makeDisplayManager({first, second, third});

  refresh({bar(CGRectMake(0, 495, 800, 22),
               {button(CGRectMake(20, 500, 30, 18), {{"AXHelp", text("b.example/")}}),
                button(CGRectMake(60, 500, 30, 18), {{"AXHelp", text("c.example/")}})})});

  EXPECT_THAT(first->questions, ElementsAre(Question{"http://b.example/", true}, Question{"http://c.example/", true}));
  EXPECT_THAT(second->questions, ElementsAre(Question{"http://b.example/", true}, Question{"http://c.example/", true}));
  // The third store is not asked about b.example, because the second had already answered; it is
  // reached for c.example alone.
  EXPECT_THAT(third->questions, ElementsAre(Question{"http://c.example/", true}));
  EXPECT_THAT(iconImages(*bookmarkContainer), ElementsAre(fromSecond, fromThird));
}

// The search has two passes: first any group at most 30 high, then the first child whose
// description starts with one of the names. A match in the first pass wins even over a correctly
// named child earlier in the list.
TEST_F(FavoritesRefreshTest, TheBarIsALowGroupFirstAndOnlyThenAChildNamedLikeIt) {
  makeDisplayManager({std::make_shared<RecordingStore>()});
  // The index gives the vertical position, so the frame found tells which child was chosen: at(2)
  // is (10, 180, 300, 22).
  auto at = [](int i) { return CGRectMake(10, 100 + 40 * i, 300, 22); };
  auto group = [&](int i, CGFloat height) {
    return element(joined({{"AXRole", text("AXGroup")}},
                          frameAttributes(CGRectMake(10, 100 + 40 * i, 300, height))));
  };
  // These are 22 high, low enough for the first pass; the button role is what leaves them to the
  // search by name.
  auto named = [&](int i, AXAttributeValue description, const char* role = "AXButton") {
    return element(joined({{"AXRole", text(role)}, {"AXDescription", description}}, frameAttributes(at(i))));
  };
  struct Case {
    const char* what;
    std::vector<AXUIElementRef> children;
    std::set<std::string> names;
    std::optional<CGRect> bar;  // nothing: not found
  };
  const std::set<std::string> english{"Favorites bar", "Lesezeichenleiste"};
  // The order of the children decides, not that of the names: "Lesezeichenleiste 12" at index 2
  // beats "Favorites bar" at index 3, though the set sorts the latter first. A missing size reads
  // as zero, so that group is found with a zero frame, which differs from no frame at all.
  const Case cases[] = {
      {"a group 31 high, then one 30 high", {group(0, 31), group(1, 30)}, english,
       CGRectMake(10, 140, 300, 30)},
      {"a named child before a low group", {named(0, text("Favorites bar")), group(1, 30)}, english,
       CGRectMake(10, 140, 300, 30)},
      {"a group without a size counts as low",
       {element({{"AXRole", text("AXGroup")}})}, english, CGRectZero},
      {"no low group: the first child whose description begins with a name",
       {group(0, 31), named(1, text("Toolbar")), named(2, text("Lesezeichenleiste 12")),
        named(3, text("Favorites bar"))},
       english, at(2)},
      {"descriptions that are no text are passed over",
       {named(0, AXAttributeValue::fromNumber(1)), named(1, text("Favorites bar"))}, english, at(1)},
      {"canonically equivalent names match",
       {named(0, text("Barre des favorite\u0301s"))}, {"Barre des favorit\u00e9s"}, at(0)},
      {"an empty name is a prefix of any description",
       {element({{"AXRole", text("AXButton")}}), named(1, text("x"))}, {"", "Favorites bar"}, at(1)},
      {"letter case matters", {named(0, text("favorites bar"))}, english, std::nullopt},
      {"no children", {}, english, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeDisplayManager({std::make_shared<RecordingStore>()}, {"Tab bar"}, c.names);
    // A failed search leaves the previous frame in place, so without this reset the "not found"
    // cases would see the frame of the case before.
    controller->favoritesBarFrame.reset();
    // Events add up over the whole test, so each case compares against its own starting count.
    const auto eventsBefore = usageEvents("IconDisplayManager.favoritesBarNotFound");

    refresh(c.children);

    EXPECT_EQ(controller->favoritesBarFrame, c.bar);
    EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound") - eventsBefore, c.bar ? 0u : 1u);
  }
}

// Covers the second pass on Safari's own elements: "Favoriten" is a prefix of the description
// "Favoritenleiste", and the name need not match in full.
TEST_F(FavoritesRefreshTest, SafarisBarIsFoundByItsLocalizedNameWhenItIsNoGroup) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://www.example.com/", squareIcon());
  makeDisplayManager({store}, {"Tab bar"}, {"Favorites bar", "Favoriten"});
  launchSafari({{CGRectMake(100, 60, 1200, 800), false, {{"Beispiel", "https://www.example.com/"}},
                 {{"Beispiel", "www.example.com/"}}}});
  safari->favoritesBarDescription = "Favoritenleiste";
  placeOverlayOverSafari();
  const auto windowChildren = frontWindowChildren();
  // Takes the group role away from the bar after its element has been handed out. Otherwise the
  // first pass would find it by height and the name would go untested.
  firstWith(windowChildren, NSAccessibilityGroupRole)
      ->node()
      ->redefineAttribute("AXRole", [] { return AXAttributeValue::fromText("AXUnknown"); });

  refresh(windowChildren);

  const auto layout = frontLayout();
  EXPECT_EQ(controller->favoritesBarFrame, layout.favoritesBar);
  const CGRect button = layout.favoriteButtons.at(0).frame;
  EXPECT_THAT(iconScreenFrames(*bookmarkContainer),
              ElementsAre(CGRectMake(button.origin.x - 6, button.origin.y + 3, 12, 12)));
}

// Mixes drawn, refused and unusable buttons in one bar to show that a skipped one does not end the
// run, and that icons follow the order of the list rather than their position: the last button
// lies left of two before it.
TEST_F(FavoritesRefreshTest, EveryButtonIsHandledAndSkippedOnesSayWhy) {
  auto store = std::make_shared<RecordingStore>();
  const auto icon = squareIcon();
  for (const char* url : {"http://a/", "http://b/", "http://c/", "http://d/"}) store->answer(url, icon);
  makeDisplayManager({store});
  overlayWindow->setFrame(CGRectMake(50, 400, 500, 200), true);
  // Level 2 adds the help text, image and target rectangle of a button to the messages, which
  // makes the order of the steps visible.
  setDefault("logVerbosity", PropertyList(std::int64_t{2}));
  const CGRect barFrame = CGRectMake(100, 500, 300, 22);  // right edge at 400

  // The limit is the bar's right edge at 400, inclusive. A button at 394 puts its icon at 388 to
  // 400, which fits; one at 394.5 reaches 400.5 and is refused. The three buttons after it have no
  // help text, a number as help text and blank help text.
  refresh({bar(barFrame,
               {button(CGRectMake(106, 502, 60, 18), {{"AXHelp", text("a/")}}),
                button(CGRectMake(394, 502, 60, 18), {{"AXHelp", text("b/")}}),
                button(CGRectMake(394.5, 502, 60, 18), {{"AXHelp", text("c/")}}),
                button(CGRectMake(170, 502, 60, 18), {{"AXTitle", text("Docs")}}),
                button(CGRectMake(230, 502, 60, 18), {{"AXHelp", AXAttributeValue::fromNumber(3)}}),
                button(CGRectMake(290, 502, 60, 18), {{"AXHelp", text(" \n")}}),
                button(CGRectMake(200, 502, 60, 18), {{"AXHelp", text("d/")}})})});

  const std::string image = "refreshBookmarkFavicons image = '" + icon->description() + "'";
  // The image is looked up and the rectangle worked out before the bounds check, so the refused
  // button still logs both. The raw help text is logged before trimming, and a button without a
  // title appears as "(nil)".
  EXPECT_THAT(logged(),
              ElementsAre("refreshBookmarkFavicons help string = 'a/'", image,
                          "refreshBookmarkFavicons targetRectOnScreen = '(100.0, 505.0, 12.0, 12.0)'",
                          "refreshBookmarkFavicons help string = 'b/'", image,
                          "refreshBookmarkFavicons targetRectOnScreen = '(388.0, 505.0, 12.0, 12.0)'",
                          "refreshBookmarkFavicons help string = 'c/'", image,
                          "refreshBookmarkFavicons targetRectOnScreen = '(388.5, 505.0, 12.0, 12.0)'",
                          "refreshBookmarkFavicons icon exceeds window bounds",
                          "refreshBookmarkFavicons bookmark 'Docs' does not have a help string",
                          "refreshBookmarkFavicons bookmark '(nil)' does not have a help string",
                          "refreshBookmarkFavicons help string = ' \n'",
                          "refreshBookmarkFavicons help string is empty",
                          "refreshBookmarkFavicons help string = 'd/'", image,
                          "refreshBookmarkFavicons targetRectOnScreen = '(194.0, 505.0, 12.0, 12.0)'",
                          "refreshBookmarkFavicons done with 3 favorites drawn"));
  EXPECT_EQ(controller->favoritesBarFrame, barFrame);
  EXPECT_THAT(iconScreenFrames(*bookmarkContainer),
              ElementsAre(CGRectMake(100, 505, 12, 12), CGRectMake(388, 505, 12, 12),
                          CGRectMake(194, 505, 12, 12)));
  // In the container's own coordinates, which start at the overlay window's origin.
  EXPECT_EQ(bookmarkContainer->subviews()[0]->frame(), CGRectMake(50, 105, 12, 12));
}

// A run begins by emptying the container into the pool, then takes views from the pool's end and
// makes new ones once it is empty.
TEST_F(FavoritesRefreshTest, IconViewsComeBackFromThePoolLastFirst) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://a/", squareIcon());
  makeDisplayManager({store});
  auto earlier1 = std::make_shared<NSImageView>(), earlier2 = std::make_shared<NSImageView>();
  auto label = std::make_shared<NSView>();
  // The plain view in the middle shows that only image views are pooled: the pool becomes
  // earlier1, earlier2, while the label is just taken out.
  for (const auto& view : std::vector<std::shared_ptr<NSView>>{earlier1, label, earlier2}) {
    bookmarkContainer->addSubview(view);
  }
  auto buttons = [&](int count) {
    std::vector<AXUIElementRef> list;
    for (int i = 0; i < count; ++i) {
      list.push_back(button(CGRectMake(20 + 40 * i, 500, 30, 18), {{"AXHelp", text("a/")}}));
    }
    return bar(CGRectMake(0, 495, 800, 22), list);
  };

  // Three icons from a pool of two: earlier2, then earlier1, then a new view.
  refresh({buttons(3)});

  const auto& placed = bookmarkContainer->subviews();
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0], earlier2);
  EXPECT_EQ(placed[1], earlier1);
  EXPECT_THAT(controller->bookmarkImageViewCache, IsEmpty());
  EXPECT_EQ(label->superview(), nullptr);

  // The next run takes its views back first: one icon fewer leaves one view in the pool.
  auto third = placed[2];
  // The pool is refilled in container order as earlier2, earlier1, third. Two icons take third and
  // earlier1, leaving earlier2.
  refresh({buttons(2)});
  EXPECT_THAT(bookmarkContainer->subviews(), ElementsAre(third, earlier1));
  EXPECT_THAT(controller->bookmarkImageViewCache, ElementsAre(earlier2));
}

TEST_F(FavoritesRefreshTest, WithoutAContainerIconsAreCountedButNotShown) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://a/", squareIcon());
  makeDisplayManager({store});
  // The view stays in the fixture's own member, so the test can still check that nothing was added
  // to it.
  controller->setBookmarkIconContainer(nullptr);
  setDefault("logVerbosity", PropertyList(std::int64_t{1}));

  refresh({bar(CGRectMake(0, 495, 800, 22),
               {button(CGRectMake(20, 500, 30, 18), {{"AXHelp", text("a/")}}),
                button(CGRectMake(60, 500, 30, 18), {{"AXHelp", text("a/")}})})});

  EXPECT_THAT(logged(), ElementsAre("refreshBookmarkFavicons done with 2 favorites drawn"));
  EXPECT_THAT(bookmarkContainer->subviews(), IsEmpty());
}

// Clearing the old icons comes before the search for the bar, so a failed search removes them but
// leaves the stored frame alone.
TEST_F(FavoritesRefreshTest, AMissingBarKeepsTheLastFrameAndReportsEveryTime) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://a/", squareIcon());
  makeDisplayManager({store}, {"Tab bar"}, {"Favorites bar", "Favoris"});
  const CGRect barFrame = CGRectMake(0, 495, 800, 22);
  // Runs before the log level is raised, so its closing count does not end up among the messages
  // compared below.
  refresh({bar(barFrame, {button(CGRectMake(20, 500, 30, 18), {{"AXHelp", text("a/")}})})});
  ASSERT_EQ(bookmarkContainer->subviews().size(), 1u);
  const auto placed = bookmarkContainer->subviews()[0];

  setDefault("logVerbosity", PropertyList(std::int64_t{1}));
  // Neither a group nor described, so it fails both passes.
  const auto toolbar = element({{"AXRole", text("AXToolbar")}});
  refresh({toolbar});
  // The second failure finds the container already empty; the pool must still hold the one view,
  // not a duplicate.
  refresh({toolbar});

  EXPECT_EQ(controller->favoritesBarFrame, barFrame);
  EXPECT_THAT(bookmarkContainer->subviews(), IsEmpty()) << "the removed icons stay removed";
  EXPECT_THAT(controller->bookmarkImageViewCache, ElementsAre(placed));
  EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 2u);
  // The names come out in the set's sorted order, "Favoris" before "Favorites bar", although they
  // were passed the other way round.
  const std::string message = std::string(notFoundMessage) + "[\"Favoris\", \"Favorites bar\"]";
  EXPECT_THAT(logged(), ElementsAre(message, message));

  // At level 0 nothing is logged, but the usage event still is.
  setDefault("logVerbosity", PropertyList(std::int64_t{0}));
  refresh({toolbar});
  EXPECT_EQ(logged().size(), 2u);
  EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 3u);
}

// A controller whose view is in no window ends the run before any accessibility read, yet the run
// is still reported as a bar not found.
TEST_F(FavoritesRefreshTest, WithoutTheOverlayWindowTheBarIsNotLookedFor) {
  makeDisplayManager({std::make_shared<RecordingStore>()});
  launchSafari({{CGRectMake(100, 60, 1200, 800), false, {{"Example", "https://example.com/"}}, {}}});
  auto windowless = std::make_shared<OverlayViewController>();
  windowless->initWithNibName(std::nullopt, nullptr);
  windowless->setView(std::make_shared<NSView>());
  const auto windowChildren = frontWindowChildren();
  // Taken after the children are fetched, since fetching them costs reads as well.
  const auto readsBefore = safari->accessibilityReadCount();

  manager->refreshBookmarkFavicons(windowless, windowChildren, nullptr);

  EXPECT_EQ(safari->accessibilityReadCount(), readsBefore);
  EXPECT_EQ(windowless->favoritesBarFrame, std::nullopt);
  EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 1u);
}

// Guards the cost of a refresh, as these are reads from another application. The third button has
// no icon in the store, and its frame is left unread because the lookup comes first.
TEST_F(FavoritesRefreshTest, ARunCostsThreeReadsPerDrawnIconAfterFindingTheBar) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://a.example/", squareIcon());
  store->answer("http://b.example/", squareIcon());
  makeDisplayManager({store});
  launchSafari({{CGRectMake(100, 60, 1200, 800),
                 false,
                 {{"Example", "https://example.com/"}},
                 {{"A", "a.example/"}, {"B", "b.example/"}, {"C", "c.example/"}}}});
  placeOverlayOverSafari();
  const auto windowChildren = frontWindowChildren();
  const auto readsBefore = safari->accessibilityReadCount();

  refresh(windowChildren);

  // Roles of the three window buttons and the toolbar, the bar's role and size, its frame and
  // children; then help and frame of each drawn button, and only the help of the third.
  EXPECT_EQ(safari->accessibilityReadCount() - readsBefore, 6u + 2u + 1u + 3u + 3u + 1u);
  EXPECT_EQ(bookmarkContainer->subviews().size(), 2u);
}

TEST_F(FavoritesRefreshTest, AWindowClosedBeforeTheRunLeavesNoBarToFind) {
  auto store = std::make_shared<RecordingStore>();
  store->answer("http://a.example/", squareIcon());
  makeDisplayManager({store});
  launchSafari({{CGRectMake(100, 60, 1200, 800), false, {{"Example", "https://example.com/"}},
                 {{"A", "a.example/"}}}});
  placeOverlayOverSafari();
  refresh(frontWindowChildren());
  // Has to be read while the window is open, as the layout is looked up through the front window.
  const auto barFrame = frontLayout().favoritesBar;
  ASSERT_EQ(controller->favoritesBarFrame, barFrame);

  // Handed over while the window was there, read after it closed.
  const auto windowChildren = frontWindowChildren();
  safari->closeWindow(frontID());
  // The elements are still held but no longer lead to a bar, so this ends like any failed search:
  // old frame kept, icons removed, one event.
  refresh(windowChildren);

  EXPECT_EQ(controller->favoritesBarFrame, barFrame);
  EXPECT_THAT(bookmarkContainer->subviews(), IsEmpty());
  EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 1u);
}

}  // namespace
