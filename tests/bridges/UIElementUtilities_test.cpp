/*
 * Checks the helpers that read, describe and edit accessibility elements against two sources: a
 * simulated Safari with one window, and hand-made elements for values that Safari does not give.
 * The fixture walks from the application element to its window, tab bar and tabs, and the tests
 * reuse those handles even after the things behind them have changed or gone. Geometry recurs
 * throughout: accessibility measures y downwards from the top of the first screen, while window
 * frames measure it upwards from the bottom. Reads that fail must end in empty results, not in
 * errors.
 */
#include "bridges/UIElementUtilities.h"

#include <gtest/gtest.h>

#include "bridges/AccessibilityHelpers.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/HandMadeElements.h"
#include "tests/support/SimulatedMac.h"

namespace {

using U = UIElementUtilities;

// Each test gets a fresh Safari and fresh handles, so tests may close tabs, move windows or quit
// the application without affecting one another.
class UIElementUtilitiesTest : public testing_support::SimulatedMacTest {
 protected:
  // The order matters: each handle is read from the one before it, starting at the application
  // element.
  UIElementUtilitiesTest() {
    // The three tabs differ on purpose: one has a title and an address, one only a title, and one
    // an empty title. The single favorite gives the Favorites bar one child.
    safari = &mac().service<sim::Browsers>().launch(
        sim::kSafariBundleIdentifier, {{CGRectMake(100, 60, 1200, 800),
                                        false,
                                        {{"Example Domain", "https://www.example.com/", true},
                                         {"Old site", std::nullopt},
                                         {"", std::nullopt}},
                                        {{"Example", "https://www.example.com/"}}}});
    app = AXUIElementCreateApplication(safari->pid());
    window = toAXUIElement(subscript(app, NSAccessibilityFocusedWindowAttribute));
    windowChildren = children(window);
    tabBar = firstWith(windowChildren, NSAccessibilityRole::tabGroup());
    tabs = children(tabBar);
  }

  // A process whose tree is made of hand-made elements, for values Safari never gives.
  std::shared_ptr<sim::AXNode> fixtureElement(testing_support::HandMadeElements::Attributes attributes) {
    return handMade.node(mac(), attributes);
  }
  // AXValueCreate takes a pointer to the structure, so the point needs a local variable. The same
  // goes for size below.
  static AXAttributeValue point(CGFloat x, CGFloat y) {
    CGPoint p{x, y};
    return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &p));
  }
  static AXAttributeValue size(CGFloat w, CGFloat h) {
    CGSize s{w, h};
    return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &s));
  }
  // Makes an element with nothing but a position and a size, in accessibility coordinates, which
  // is all that the frame calculation reads.
  AXUIElementRef positioned(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    return makeAXUIElement(fixtureElement({{"AXPosition", point(x, y)}, {"AXSize", size(w, h)}}));
  }

  // Points at the object returned by the launch and does not own it. It must not be used once
  // Safari has quit.
  sim::Safari* safari = nullptr;
  AXUIElementRef app, window, tabBar;
  std::vector<AXUIElementRef> windowChildren, tabs;
  testing_support::HandMadeElements handMade;
};

TEST_F(UIElementUtilitiesTest, FramesAreScreenRectanglesOfTheFirstScreen) {
  // The window was launched with this frame. Accessibility reports it with y = 40, since 900 - 60
  // - 800 = 40, and the helper has to turn that back into 60.
  EXPECT_EQ(U::frameOfUIElement(window), CGRectMake(100, 60, 1200, 800)) << "round trip";
  EXPECT_EQ(U::frameOfUIElement(tabs[1]), safari->layout(safari->windows()[0].id)->tabs[1].frame);

  struct Case {
    const char* what;
    std::vector<CGRect> screens;
    CGRect element;  // position and size as accessibility gives them
    CGRect expected;
  };
  // The flipped y is the top edge of the first screen minus the element's y and height. One
  // screen: 900 - 50 - 600 = 250. Above it: 900 + 1000 - 600 = 1300. No screen counts as a top
  // edge of 0, giving -650. A first screen starting at y = 100 has its top at 1000, giving 350,
  // whatever the second screen measures.
  const Case cases[] = {
      {"one screen",
       {CGRectMake(0, 0, 1440, 900)},
       CGRectMake(100, 50, 800, 600),
       CGRectMake(100, 250, 800, 600)},
      {"above the first screen",
       {CGRectMake(0, 0, 1440, 900)},
       CGRectMake(100, -1000, 800, 600),
       CGRectMake(100, 1300, 800, 600)},
      {"no screen", {}, CGRectMake(100, 50, 800, 600), CGRectMake(100, -650, 800, 600)},
      {"the first screen decides",
       {CGRectMake(0, 100, 1440, 900), CGRectMake(-1920, 0, 1920, 1200)},
       CGRectMake(100, 50, 800, 600),
       CGRectMake(100, 350, 800, 600)},
  };
  for (const auto& c : cases) {
    // The screens are replaced before each read, so the conversion has to use the current
    // arrangement and not a remembered one.
    mac().screens = c.screens;
    const auto& e = c.element;
    EXPECT_EQ(U::frameOfUIElement(positioned(e.origin.x, e.origin.y, e.size.width, e.size.height)),
              c.expected)
        << c.what;
    // The bare conversion must agree with the one that starts from an element.
    EXPECT_EQ(U::flippedScreenBounds(c.element), c.expected) << c.what;
  }
}

TEST_F(UIElementUtilitiesTest, MissingOrWrongKindOfPositionOrSizeGivesZero) {
  // A frame needs both parts in the right kind. The rows lack one part, hold a size where a point
  // belongs, hold text, or have an attribute without a value. Even if the other part is good, the
  // whole frame is zero.
  const std::vector<std::pair<std::string, std::optional<AXAttributeValue>>> fixtures[] = {
      {{"AXSize", size(10, 10)}},
      {{"AXPosition", point(10, 10)}},
      {{"AXPosition", size(10, 10)}, {"AXSize", size(10, 10)}},
      {{"AXPosition", point(10, 10)}, {"AXSize", AXAttributeValue::fromText("10x10")}},
      {{"AXPosition", std::nullopt}, {"AXSize", size(10, 10)}},
  };
  for (const auto& attributes : fixtures) {
    auto e = makeAXUIElement(fixtureElement(attributes));
    EXPECT_EQ(U::frameOfUIElement(e), CGRectZero);
  }
  // The application element gives no usable position and size, so it has no frame either.
  EXPECT_EQ(U::frameOfUIElement(app), CGRectZero);
  EXPECT_EQ(U::sizeOfUIElement(makeAXUIElement(fixtureElement({{"AXSize", point(1, 2)}}))),
            NSSize{});
  // Three tabs share the window's width of 1200, so each is 400 wide.
  EXPECT_EQ(U::sizeOfUIElement(tabs[0]), (NSSize{400, 24}));
  // The origin is the raw accessibility value, y = 40, whereas frameOfUIElement gives 60 for the
  // same window. The two must not be mixed.
  EXPECT_EQ(U::originOfUIElement(window), (NSPoint{100, 40})) << "not converted";
  EXPECT_EQ(U::originOfUIElement(app), NSPoint{});
}

TEST_F(UIElementUtilitiesTest, FirstWithStopsReadingAtTheFirstMatch) {
  // Window children: three buttons, toolbar, Favorites bar (a group), tab bar, content.
  ASSERT_EQ(windowChildren.size(), 7u);
  // Each role read is a request to the application, so the count shows whether the search goes on
  // after a match. The first child costs one read; the tab bar at index 5 costs six.
  auto reads = safari->accessibilityReadCount();
  EXPECT_TRUE(CFEqual(firstWith(windowChildren, "AXButton"), windowChildren[0]));
  EXPECT_EQ(safari->accessibilityReadCount(), reads + 1);
  reads = safari->accessibilityReadCount();
  EXPECT_TRUE(CFEqual(firstWith(windowChildren, "AXTabGroup"), windowChildren[5]));
  EXPECT_EQ(safari->accessibilityReadCount(), reads + 6);

  EXPECT_EQ(firstWith(windowChildren, "AXTabgroup"), nullptr) << "case-sensitive";
  EXPECT_EQ(firstWith({}, "AXGroup"), nullptr);
  // Roles that are no text, and elements without a role, are passed over.
  auto numberRole = makeAXUIElement(fixtureElement({{"AXRole", AXAttributeValue::fromNumber(1)}}));
  auto noRole = makeAXUIElement(fixtureElement({}));
  auto group = makeAXUIElement(fixtureElement({{"AXRole", AXAttributeValue::fromText("AXGroup")}}));
  auto group2 =
      makeAXUIElement(fixtureElement({{"AXRole", AXAttributeValue::fromText("AXGroup")}}));
  // The null handle in the list is skipped like the elements without a usable role, and of two
  // matching groups the earlier one is returned.
  EXPECT_TRUE(CFEqual(firstWith({numberRole, noRole, nullptr, group, group2}, "AXGroup"), group));
  // A numeric role is not turned into text for the comparison, so the number 1 does not match "1".
  EXPECT_EQ(firstWith({numberRole, noRole}, "1"), nullptr);
}

TEST_F(UIElementUtilitiesTest, ListChildrenConcatenateInOrder) {
  auto toolbar = firstWith(windowChildren, "AXToolbar");
  auto favorites = windowChildren[4];
  // The toolbar has six children and the Favorites bar one, so positions 0 to 5 come from the
  // first parent and position 6 from the second.
  auto both = children(std::vector<AXUIElementRef>{toolbar, favorites});
  ASSERT_EQ(both.size(), 7u);
  auto toolbarButtons = children(toolbar);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(CFEqual(both[i], toolbarButtons[i]));
  EXPECT_EQ(U::valueOfAttribute("AXTitle", both[6])->description(), "Example");

  EXPECT_TRUE(children(std::vector<AXUIElementRef>{tabs[0], tabs[1]}).empty());
  // With no parents there is nothing to ask, so not even one read may happen.
  const auto reads = safari->accessibilityReadCount();
  EXPECT_TRUE(children(std::vector<AXUIElementRef>{}).empty());
  EXPECT_EQ(safari->accessibilityReadCount(), reads);

  // A children value that is no list counts as none.
  auto odd = makeAXUIElement(fixtureElement({{"AXChildren", AXAttributeValue::fromText("x")}}));
  EXPECT_TRUE(children(odd).empty());
}

TEST_F(UIElementUtilitiesTest, NavigationOrderAndFullScreenOnElementsThatLackThem) {
  EXPECT_TRUE(childrenInNavigationOrder(tabs[0]).empty());
  EXPECT_FALSE(isFullscreen(tabs[0]));
  EXPECT_FALSE(isFullscreen(window));
  // The number 1 does not count as true here; the attribute has to hold a Boolean.
  EXPECT_FALSE(isFullscreen(
      makeAXUIElement(fixtureElement({{"AXFullScreen", AXAttributeValue::fromNumber(1)}}))));

  // In full screen the tab bar sits inside a group that is reached through the navigation order.
  // It still equals the handle taken before the change, so elements can be recognised across the
  // switch.
  safari->setFullScreen(safari->windows()[0].id, true);
  EXPECT_TRUE(isFullscreen(window));
  auto navigation = childrenInNavigationOrder(window);
  ASSERT_EQ(navigation.size(), 2u);
  auto group = firstWith(navigation, "AXGroup");
  EXPECT_TRUE(CFEqual(firstWith(children(group), NSAccessibilityRole::tabGroup()), tabBar));
}

TEST_F(UIElementUtilitiesTest, NameConstantsAreMadeOncePerProcess) {
  EXPECT_EQ(NSAccessibilityRole::tabGroup(), "AXTabGroup");
  EXPECT_EQ(NSAccessibilityAttributeName::childrenInNavigationOrder(),
            "AXChildrenInNavigationOrder");
  EXPECT_EQ(NSAccessibilityAttributeName::fullscreen(), "AXFullScreen");
  // Comparing addresses shows that each call returns the same string object and not an equal copy.
  EXPECT_EQ(&NSAccessibilityRole::tabGroup(), &NSAccessibilityRole::tabGroup());
}

TEST_F(UIElementUtilitiesTest, ToAXUIElementKeepsNothingAndTakesTheElement) {
  EXPECT_EQ(toAXUIElement(std::nullopt), nullptr);
  EXPECT_TRUE(CFEqual(toAXUIElement(AXAttributeValue::fromElement(window)), window));
  EXPECT_TRUE(CFEqual(toAXUIElement(subscript(tabs[0], "AXParent")), tabBar));
}

TEST_F(UIElementUtilitiesTest, CarbonPointUsesTheLastScreenContainingIt) {
  // The first two screens overlap, and both contain (100, 50). The later one decides, so its
  // height of 1200 gives 1200 - 50 - 1 = 1149 instead of 849.
  mac().screens = {CGRectMake(0, 0, 1440, 900), CGRectMake(0, 0, 1920, 1200),
                   CGRectMake(2000, 0, 800, 600)};
  EXPECT_EQ(U::carbonScreenPointFromCocoaScreenPoint({100, 50}), (NSPoint{100, 1200 - 50 - 1}));
  EXPECT_EQ(U::carbonScreenPointFromCocoaScreenPoint({2100, 50}), (NSPoint{2100, 600 - 50 - 1}));
  // This x lies in the gap between 1920 and 2000. A point on no screen gives (0, 0), which callers
  // cannot tell from a real corner position.
  EXPECT_EQ(U::carbonScreenPointFromCocoaScreenPoint({1950, 50}), (NSPoint{0, 0}));
  mac().screens.clear();
  EXPECT_EQ(U::carbonScreenPointFromCocoaScreenPoint({100, 50}), (NSPoint{0, 0}));
}

TEST_F(UIElementUtilitiesTest, DescriptionsOfValues) {
  CGRect r = CGRectMake(1, 2.5, 3, 4);
  CFRange range{5, 6};
  struct Case {
    AXValueRef value;
    const char* plain;
    const char* verbose;
  };
  // The plain form has just the numbers, the verbose form adds the kind. The rectangle's verbose
  // text has two spaces after its name, and the comparison is exact. A null value gives the same
  // text in both forms.
  const Case cases[] = {
      {point(10, 20.5).asAXValue(), "x=10 y=20.5", "<AXPointValue x=10 y=20.5>"},
      {size(800, 600).asAXValue(), "w=800 h=600", "<AXSizeValue w=800 h=600>"},
      {AXValueCreate(kAXValueCGRectType, &r), "x=1 y=2.5 w=3 h=4",
       "<AXRectValue  x=1 y=2.5 w=3 h=4>"},
      {AXValueCreate(kAXValueCFRangeType, &range), "pos=5 len=6", "<AXRangeValue pos=5 len=6>"},
      {nullptr, "AXValue???", "AXValue???"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U::stringDescriptionOfAXValue(c.value, false), c.plain);
    EXPECT_EQ(U::stringDescriptionOfAXValue(c.value, true), c.verbose);
  }

  // No value at all gives no description, unlike the null AXValue above, which gives a text.
  EXPECT_EQ(U::descriptionOfValue(std::nullopt, false), std::nullopt);
  EXPECT_EQ(U::descriptionOfValue(point(1, 2), true), "<AXPointValue x=1 y=2>");
  // Lists are summed up by their size. Elements are described by their role, followed by the title
  // in curly quotes if there is one, so the untitled Favorites bar is just its role.
  EXPECT_EQ(U::descriptionOfValue(U::valueOfAttribute("AXChildren", tabBar), false),
            "<array of size 3>");
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromElement(windowChildren[4]), false),
            "<AXGroup>");
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromElement(window), false),
            "<AXWindow: \u201CExample Domain\u201D>");
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromText("plain"), false), "plain");
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromNumber(1), false), "1");
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromNumber(0.5), false), "0.5");
  // A Boolean is written as a number, so true reads the same as 1.
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromBoolean(true), false), "1");

  // An element whose role cannot be read is described by the platform.
  auto gone = tabs[2];
  safari->closeTab(safari->windows()[0].id, 2);
  EXPECT_EQ(U::descriptionOfValue(AXAttributeValue::fromElement(gone), false), gone->description());
  // The rest of the text is an address that differs from run to run, so only its beginning is
  // compared.
  EXPECT_EQ(gone->description().rfind("<AXUIElement 0x", 0), 0u);
}

TEST_F(UIElementUtilitiesTest, LineageAndElementReports) {
  // The lineage runs from the application down to the element itself. The radio button is a tab,
  // and its line shows no title.
  const std::vector<std::string> lineage{"<AXApplication: \u201CSafari\u201D>",
                                         "<AXWindow: \u201CExample Domain\u201D>", "<AXTabGroup>",
                                         "<AXRadioButton>"};
  EXPECT_EQ(U::lineageOfUIElement(tabs[1]), lineage);
  // Each level is indented by one more space than its parent, and every line ends in a line break,
  // the last one included.
  EXPECT_EQ(U::lineageDescriptionOfUIElement(tabs[1]),
            "<AXApplication: \u201CSafari\u201D>\n <AXWindow: \u201CExample Domain\u201D>\n  "
            "<AXTabGroup>\n"
            "   <AXRadioButton>\n");

  // The report opens with the lineage, then lists the attributes and closes with the actions. The
  // beginning and the end are compared in place; the attributes between them are searched for, so
  // their order is left open.
  const std::string report = U::stringDescriptionOfUIElement(tabs[1]);
  EXPECT_EQ(report.rfind(U::lineageDescriptionOfUIElement(tabs[1]) +
                             "\nAttributes:\n   AXRole:  \u201CAXRadioButton\u201D\n",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("   AXValue:  \u201C0\u201D\n"), std::string::npos);
  EXPECT_NE(report.find("   AXDescription:  \u201COld site\u201D\n"), std::string::npos);
  // The second tab starts one tab width to the right of the window's edge: 100 + 400 = 500. The y
  // is in accessibility coordinates.
  EXPECT_NE(report.find("   AXPosition:  \u201Cx=500 y=114\u201D\n"), std::string::npos);
  EXPECT_TRUE(report.ends_with("\nActions:\n   AXPress - press\n")) << report;
  // The window's position can be set and is marked (W). The tab's position above carries no such
  // mark.
  EXPECT_NE(
      U::stringDescriptionOfUIElement(window).find("   AXPosition (W):  \u201Cx=100 y=40\u201D\n"),
      std::string::npos);

  EXPECT_EQ(U::descriptionForUIElement(tabBar, "AXChildren", false), "<array of size 3>");
  EXPECT_EQ(U::descriptionForUIElement(window, "AXSize", true), "<AXSizeValue w=1200 h=800>");
  EXPECT_EQ(U::descriptionForUIElement(window, "AXNothing", true), std::nullopt);

  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(tabs[1]), "Old site");
  // An empty title and a missing description are treated alike, so the caller gets the same
  // placeholder text for both.
  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(tabs[2]), "No Description") << "empty title";
  EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(window), "No Description") << "none at all";
}

TEST_F(UIElementUtilitiesTest, InspectionAndEditing) {
  EXPECT_EQ(U::processIdentifierOfUIElement(tabs[0]), safari->pid());
  // A null element gives process identifier 0 instead of a failed read.
  EXPECT_EQ(U::processIdentifierOfUIElement(nullptr), 0);
  EXPECT_TRUE(U::isApplicationUIElement(app));
  EXPECT_FALSE(U::isApplicationUIElement(window));
  EXPECT_EQ(U::roleOfUIElement(tabBar)->description(), "AXTabGroup");
  EXPECT_EQ(U::titleOfUIElement(window)->description(), "Example Domain");
  EXPECT_TRUE(CFEqual(U::parentOfUIElement(window)->asElement(), app));
  EXPECT_TRUE(U::canSetAttribute("AXPosition", window));
  // Being readable is not enough: the title has a value but cannot be set, and an attribute that
  // does not exist answers the same way.
  EXPECT_FALSE(U::canSetAttribute("AXTitle", window));
  EXPECT_FALSE(U::canSetAttribute("AXNothing", window));
  EXPECT_EQ(U::actionNamesOfUIElement(window), (std::vector<std::string>{"AXRaise"}));
  EXPECT_EQ(U::descriptionOfAction("AXRaise", window), "raise");
  // The window offers only AXRaise, so asking about an action it lacks gives no description.
  EXPECT_EQ(U::descriptionOfAction("AXPress", window), std::nullopt);
  auto names = U::attributeNamesOfUIElement(window);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->front(), "AXRole");

  U::performAction("AXPress", tabs[1]);
  EXPECT_TRUE(safari->windows()[0].tabs[1].selected);

  // The id is kept so that the window can be looked up again after each change.
  const int id = safari->windows()[0].id;
  // The text is parsed as a point in accessibility coordinates: y = 20 with a height of 800 puts
  // the frame at 900 - 20 - 800 = 80.
  U::setStringValue("x=10 y=20", "AXPosition", window);
  EXPECT_EQ(safari->window(id)->frame, CGRectMake(10, 80, 1200, 800));
  // Resizing keeps the top edge where it was, so the frame's y changes as well: 900 - 20 - 600 =
  // 280.
  U::setStringValue("w=800 h=600", "AXSize", window);
  EXPECT_EQ(safari->window(id)->frame, CGRectMake(10, 280, 800, 600));
  // Text without a point, an empty attribute name and an unknown attribute are all ignored without
  // a sign to the caller, so the unchanged frame is the only evidence.
  U::setStringValue("left please", "AXPosition", window);  // no point in it
  U::setStringValue("x=1 y=2", "", window);
  U::setStringValue("x=1 y=2", "AXNothing", window);
  EXPECT_EQ(safari->window(id)->frame, CGRectMake(10, 280, 800, 600));
}

// The text is converted to the kind of value that the attribute holds at the moment of writing.
// Each attribute here therefore needs a getter, whose value gives the kind, and a setter that
// records what arrives.
TEST_F(UIElementUtilitiesTest, SetStringValueFollowsTheCurrentValuesKind) {
  std::optional<AXAttributeValue> written;
  auto node = fixtureElement({});
  // All attributes share this setter, so written holds the latest value and has to be checked
  // before the next write. It captures by reference and must not outlive the test.
  auto keep = [&written](const AXAttributeValue& v) {
    written = v;
    return kAXErrorSuccess;
  };
  CFRange range{1, 2};
  CGRect rect{};
  node->defineAttribute(
      "Text", [] { return AXAttributeValue::fromText("old"); }, keep);
  node->defineAttribute(
      "Number", [] { return AXAttributeValue::fromNumber(3); }, keep);
  node->defineAttribute(
      "Flag", [] { return AXAttributeValue::fromBoolean(false); }, keep);
  node->defineAttribute(
      "Range",
      [range] { return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCFRangeType, &range)); },
      keep);
  node->defineAttribute(
      "Rect",
      [rect] { return AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGRectType, &rect)); },
      keep);
  auto e = makeAXUIElement(node);

  // The same text gives two results: a text attribute takes it whole, a numeric one takes the
  // leading number 2.5. Without a leading number the result is 0, as the Boolean attribute shows.
  U::setStringValue("2.5 apples", "Text", e);
  EXPECT_EQ(*written->asText(), "2.5 apples");
  U::setStringValue("2.5 apples", "Number", e);
  EXPECT_EQ(written->asNumber(), 2.5);
  U::setStringValue("apples", "Flag", e);
  EXPECT_EQ(written->asNumber(), 0);
  U::setStringValue("pos=7 len=3", "Range", e);
  // The written value is unpacked as a range, and this fails if it arrived as another kind. The
  // rectangle below is checked in the same way.
  CFRange r;
  ASSERT_TRUE(AXValueGetValue(written->asAXValue(), kAXValueCFRangeType, &r));
  EXPECT_EQ(r, (CFRange{7, 3}));
  U::setStringValue("x=1 y=2 w=3 h=4", "Rect", e);
  CGRect got;
  ASSERT_TRUE(AXValueGetValue(written->asAXValue(), kAXValueCGRectType, &got));
  EXPECT_EQ(got, CGRectMake(1, 2, 3, 4));
}

TEST_F(UIElementUtilitiesTest, FailedReadsGiveEmptyResults) {
  // The handles were taken while everything worked. From here on each read has to fail cleanly
  // although the handle itself is not null.
  auto tab = tabs[1];
  struct Situation {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
    // Closing the window takes away the tab but leaves the application element readable, so this
    // is the one situation in which it still answers.
    bool applicationAnswers;
  };
  // The last two cannot be undone; they come last.
  const std::vector<Situation> situations = {
      {"no permission", [&] { mac().accessibilityTrusted = false; },
       [&] { mac().accessibilityTrusted = true; }, false},
      {"application hangs", [&] { safari->setAccessibilityHangs(true); },
       [&] { safari->setAccessibilityHangs(false); }, false},
      {"window closed", [&] { safari->closeWindow(safari->windows()[0].id); }, [] {}, true},
      {"application quit", [&] { mac().service<sim::Applications>().quit(safari->pid()); }, [] {},
       false},
  };
  // All situations go through the same list of checks, so a helper cannot treat one cause of
  // failure differently from another.
  for (const auto& s : situations) {
    s.make();
    EXPECT_EQ(U::valueOfAttribute("AXRole", tab), std::nullopt) << s.what;
    EXPECT_EQ(U::frameOfUIElement(tab), CGRectZero) << s.what;
    EXPECT_EQ(U::sizeOfUIElement(tab), NSSize{}) << s.what;
    EXPECT_EQ(U::originOfUIElement(tab), NSPoint{}) << s.what;
    EXPECT_EQ(U::attributeNamesOfUIElement(tab), std::nullopt) << s.what;
    EXPECT_EQ(U::actionNamesOfUIElement(tab), std::nullopt) << s.what;
    EXPECT_EQ(U::descriptionOfAction("AXPress", tab), std::nullopt) << s.what;
    EXPECT_FALSE(U::canSetAttribute("AXPosition", tab)) << s.what;
    EXPECT_EQ(U::isApplicationUIElement(app), s.applicationAnswers) << s.what;
    EXPECT_EQ(U::descriptionOfAXDescriptionOfUIElement(tab), "No Description") << s.what;
    EXPECT_EQ(U::descriptionForUIElement(tab, "AXChildren", false), std::nullopt) << s.what;
    // The chain of parents cannot be followed, so the lineage shrinks to the element itself,
    // described by the platform. The full report below likewise consists of just that line.
    EXPECT_EQ(U::lineageOfUIElement(tab), (std::vector<std::string>{tab->description()})) << s.what;
    EXPECT_EQ(U::stringDescriptionOfUIElement(tab), tab->description() + "\n") << s.what;
    EXPECT_TRUE(children(window).empty()) << s.what;
    // Several parents that cannot be read add up to an empty list; none of them leaves a gap or a
    // null entry.
    EXPECT_TRUE(children(std::vector<AXUIElementRef>{window, tabBar}).empty()) << s.what;
    EXPECT_TRUE(childrenInNavigationOrder(window).empty()) << s.what;
    EXPECT_FALSE(isFullscreen(window)) << s.what;
    EXPECT_EQ(firstWith({tab, window}, "AXWindow"), nullptr) << s.what;
    EXPECT_EQ(toAXUIElement(subscript(app, NSAccessibilityFocusedWindowAttribute)), nullptr)
        << s.what;
    // These two return nothing to compare. They are called to show that editing an unreachable
    // element does no harm.
    U::performAction("AXPress", tab);
    U::setStringValue("x=1 y=1", "AXPosition", window);
    s.undo();
  }
}

}  // namespace
