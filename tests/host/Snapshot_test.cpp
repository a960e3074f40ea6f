/*
 * Tests how the host reports the favicons shown in an overlay window laid over a simulated Safari,
 * and how it formats JSON. The fixture writes icon stores, which fills world_.icons, then launches
 * Safari with one window. Each icon test puts image views into a click-through window and reads
 * them back through snapshotJSON or overlayIcons. The stores have to be written before a test asks
 * a cache for an image, because the expected sources and URLs are those recorded in world_.icons.
 */
#include "host/Snapshot.h"

#include <gtest/gtest.h>

#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "tests/support/SimulatedMac.h"

namespace {

using json = nlohmann::ordered_json;

// The letter is fixed, so two entries made here have equal icons exactly when their colours are
// equal. The tests use this to decide which pages share an icon.
host::SceneStoreEntry entry(std::string url, std::string color) {
  host::SceneStoreEntry e;
  e.url = std::move(url);
  e.icon.color = std::move(color);
  e.icon.letter = "X";
  return e;
}

// Safari's window at [100, 60, 800, 600] puts its tab bar at y 562 and its Favorites bar at
// y 586; the windows here stand in for the overlay over both.
class SnapshotIconsTest : public testing_support::SimulatedMacTest {
 protected:
  // scene_ is declared before world_, so it is already constructed when it is passed in here.
  // Swapping the two members would hand over an object whose lifetime has not begun.
  SnapshotIconsTest() : world_(scene_, mac()) {
    host::SceneBrowser browser;
    browser.bundleIdentifier = std::string(sim::kSafariBundleIdentifier);
    // Both pages use the same colour and therefore share one stored icon, which becomes
    // world_.icons[0] with two URLs. The Safari 10 entries differ in colour, so they stay separate
    // icons although they live in one database.
    browser.safari11 = {entry("https://www.example.com/", "#d33"), entry("https://www.example.com/about", "#d33")};
    browser.safari10 = {entry("http://old.example.org/", "#996"), entry("http://other.example.org/", "#699")};
    // An empty string means success. EXPECT is used because the ASSERT macros return from the
    // function with a value and cannot be used in a constructor.
    EXPECT_EQ(host::writeStores(mac(), browser, world_.icons), "");
    sim::SafariWindowSpec window{CGRectMake(100, 60, 800, 600)};
    window.tabs = {{"Example", "https://www.example.com/"}};
    window.favorites = {{"Old", "http://old.example.org/"}};
    mac().service<sim::Browsers>().launch(sim::kSafariBundleIdentifier, {window});
  }

  std::shared_ptr<NSWindow> window(bool clickThrough) {
    auto w = NSWindow::windowWithContentRect(CGRectMake(100, 562, 800, 46), NSWindowStyleMaskBorderless);
    // Letting clicks through is what makes a window count as the overlay. With false the same
    // window is left out of the report, which one test relies on.
    w->setIgnoresMouseEvents(clickThrough);
    w->orderFront(nullptr);
    // Some callers use the returned pointer only within one expression, so this list keeps the
    // window alive until the test ends.
    windows_.push_back(w);
    return w;
  }
  // The frame is in the coordinates of the view it is added to, not of the screen. The view is
  // returned so that a caller can still change it, for instance hide it.
  std::shared_ptr<NSImageView> imageView(const std::shared_ptr<NSView>& in, NSRect frame,
                                         std::shared_ptr<NSImage> image) {
    auto view = std::make_shared<NSImageView>(frame);
    view->setImage(std::move(image));
    in->addSubview(view);
    return view;
  }

  host::Scene scene_;
  host::SceneWorld world_;
  std::vector<std::shared_ptr<NSWindow>> windows_;
};

TEST_F(SnapshotIconsTest, EachShownIconViewOfTheOverlayIsReportedWithWhereItsImageCameFrom) {
  auto overlay = window(true);
  // The two containers split the 46 points of the overlay: 0 to 24 covers the tab bar from y 562,
  // and 24 to 46 covers the Favorites bar from y 586.
  auto tabs = std::make_shared<NSView>(CGRectMake(0, 0, 800, 24));
  auto bookmarks = std::make_shared<NSView>(CGRectMake(0, 24, 800, 22));
  overlay->contentView()->addSubview(tabs);
  overlay->contentView()->addSubview(bookmarks);
  imageView(tabs, CGRectMake(8, 4, 16, 16), safari11FaviconCache()->iconForURL("https://www.example.com/about"));
  imageView(bookmarks, CGRectMake(10, 3, 16, 16), safari10FaviconCache()->iconForURL("http://old.example.org/", false));
  // Not shown: a view without an image, a hidden view, a view in a hidden container.
  imageView(tabs, CGRectMake(40, 4, 16, 16), nullptr);
  // This view has a valid image and a place on the tab bar, so being hidden is the only thing that
  // can keep it out of the result.
  imageView(tabs, CGRectMake(60, 4, 16, 16), safari11FaviconCache()->iconForURL("https://www.example.com/"))
      ->setHidden(true);
  auto pooled = std::make_shared<NSView>(CGRectMake(0, 0, 10, 10));
  pooled->setHidden(true);
  overlay->contentView()->addSubview(pooled);
  // The view itself is not hidden, only its parent is, so visibility has to be judged through the
  // ancestors as well.
  imageView(pooled, CGRectMake(0, 0, 16, 16), safari11FaviconCache()->iconForURL("https://www.example.com/"));
  // Not the overlay: a window that takes clicks.
  imageView(window(false)->contentView(), CGRectMake(8, 4, 16, 16),
            safari11FaviconCache()->iconForURL("https://www.example.com/"));

  const std::string home = mac().homeDirectory();
  json icons = host::snapshotJSON(world_)["icons"];
  json expected = json::array();
  // The frame is in screen coordinates: the window's origin (100, 562) plus the view's (8, 4)
  // gives (108, 566). The image was fetched for the about page, yet both URLs are listed because
  // the two pages share the icon. An ordered_json object compares its keys in order, so the order
  // here matters too.
  expected.push_back({{"container", "tab"},
                      {"window", 0},
                      {"tab", 0},
                      {"frame", {108.0, 566.0, 16.0, 16.0}},
                      {"source", world_.icons[0].source},
                      {"urls", {"https://www.example.com/", "https://www.example.com/about"}}});
  // Here the container's offset counts as well: x is 100 + 10 = 110 and y is 562 + 24 + 3 = 589.
  // The source is the whole database, so the URL list is what tells this icon from the other one
  // stored there.
  expected.push_back({{"container", "bookmark"},
                      {"window", 0},
                      {"button", 0},
                      {"frame", {110.0, 589.0, 16.0, 16.0}},
                      {"source", home + "/Library/Safari/WebpageIcons.db"},
                      {"urls", {"http://old.example.org/"}}});
  EXPECT_EQ(icons, expected) << icons.dump(2);
  // The expected value above was taken from world_.icons itself, so the location of the file is
  // checked separately.
  EXPECT_TRUE(world_.icons[0].source.starts_with(home + "/Library/Safari/Favicon Cache/favicons/"));
}

TEST_F(SnapshotIconsTest, EachIconNamesTheTabOrButtonUnderItsMiddle) {
  // A second window in front, with two tabs: the snapshot lists it first.
  sim::SafariWindowSpec front{CGRectMake(100, 0, 400, 300)};
  front.tabs = {{"One", "https://www.example.com/"}, {"Two", "http://old.example.org/"}};
  front.favorites = {{"A", "https://a.example/"}, {"B", "https://b.example/"}};
  auto* safari = mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier);
  ASSERT_TRUE(safari);
  safari->openWindow(front);
  // This first snapshot only supplies the frames of the tabs and buttons, so that the icons can be
  // placed without repeating Safari's layout in numbers.
  json safariWindows = host::snapshotJSON(world_)["safari"];
  ASSERT_EQ(safariWindows.size(), 2u);
  const json& bars = safariWindows[0];
  // Turns an item's frame [x, y, width, height] into an icon frame with the same middle. For
  // example, [100, 200, 60, 20] has its middle at (130, 210) and gives [122, 202, 16, 16].
  auto over = [](const json& frame) {
    // A 16-point icon centred on the item's middle.
    const double x = frame[0].get<double>() + frame[2].get<double>() / 2, y = frame[1].get<double>() + frame[3].get<double>() / 2;
    return CGRectMake(x - 8, y - 8, 16, 16);
  };
  // The overlay starts at the screen's origin, so the screen frames from the snapshot can be used
  // unchanged as view frames.
  auto overlay = NSWindow::windowWithContentRect(CGRectMake(0, 0, 1440, 900), NSWindowStyleMaskBorderless);
  overlay->setIgnoresMouseEvents(true);
  overlay->orderFront(nullptr);
  windows_.push_back(overlay);
  auto image = safari11FaviconCache()->iconForURL("https://www.example.com/");
  imageView(overlay->contentView(), over(bars["tabBar"]["tabs"][1]["frame"]), image);
  imageView(overlay->contentView(), over(bars["favoritesBar"]["buttons"][1]["frame"]), image);
  // Index 1 is the fixture's window, which moved back one place when the second window opened in
  // front of it.
  imageView(overlay->contentView(), over(safariWindows[1]["tabBar"]["tabs"][0]["frame"]), image);
  // In the Favorites bar but on no button; and over no bar at all.
  const json& bar = bars["favoritesBar"]["frame"];
  // The icon starts 20 points before the bar's right end, so its middle is 12 points inside the
  // bar and well past the two short buttons.
  imageView(overlay->contentView(),
            CGRectMake(bar[0].get<double>() + bar[2].get<double>() - 20, bar[1].get<double>() + 3, 16, 16), image);
  imageView(overlay->contentView(), CGRectMake(1300, 10, 16, 16), image);

  json placed = json::array();
  const json icons = host::snapshotJSON(world_)["icons"];
  for (const auto& icon : icons) {
    json place = {{"container", icon["container"]}, {"window", icon["window"]}};
    // An icon carries either a tab or a button key, depending on its container. The key must be
    // chosen first, since indexing a const json object with an absent key is not allowed.
    place[icon["container"] == "tab" ? "tab" : "button"] = icon[icon["container"] == "tab" ? "tab" : "button"];
    placed.push_back(place);
  }
  // The results come in the order in which the views were added. The fourth icon is still a
  // bookmark because it lies in a Favorites bar, but without a button its window is null as well.
  // The last one, over no bar, is reported as a tab with null places.
  EXPECT_EQ(placed, json::parse(R"([
    {"container": "tab", "window": 0, "tab": 1},
    {"container": "bookmark", "window": 0, "button": 1},
    {"container": "tab", "window": 1, "tab": 0},
    {"container": "bookmark", "window": null, "button": null},
    {"container": "tab", "window": null, "tab": null}])")) << placed.dump();
}

TEST_F(SnapshotIconsTest, AHiddenOverlayShowsNoIcons) {
  auto overlay = window(true);
  imageView(overlay->contentView(), CGRectMake(8, 4, 16, 16),
            safari11FaviconCache()->iconForURL("https://www.example.com/"));
  // One icon must be found first; otherwise the empty result below could come from a wrong setup
  // rather than from ordering the window out.
  ASSERT_EQ(host::overlayIcons(world_).size(), 1u);
  overlay->orderOut(nullptr);
  EXPECT_TRUE(host::overlayIcons(world_).empty());
}

// Covers three layouts at once: an array of four numbers stays on one line, an empty array is
// written as [], and object members get a line each with two spaces of indentation. Members keep
// their insertion order because json is ordered_json here.
TEST(SnapshotFormat, RectanglesStayOnOneLine) {
  json value = {{"frame", {1.0, 2.5, 3.0, 4.0}}, {"tabs", json::array()}, {"name", "a"}};
  EXPECT_EQ(host::formatJSON(value),
            "{\n  \"frame\": [1.0, 2.5, 3.0, 4.0],\n  \"tabs\": [],\n  \"name\": \"a\"\n}");
}

}  // namespace
