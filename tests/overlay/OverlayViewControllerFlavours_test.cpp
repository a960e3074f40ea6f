// Which Safari flavours are served, which of them run, and each one's display manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/foundation/PropertyList.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using overlay_testing::OverlayTest;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

constexpr const char* kSafariLine = "file:///Applications/Safari.app/";
constexpr const char* kPreviewLine = "file:///Applications/Safari%20Technology%20Preview.app/";

class FlavoursTest : public OverlayTest {
 protected:
  // The served set as a fresh launch computes it, with the lines it printed.
  std::pair<std::set<std::string>, std::vector<std::string>> servedSet() {
    // The lines are printed while the set is being computed, so the capture has to surround that
    // call. A second call within the same launch prints nothing and gives an empty list.
    testing::internal::CaptureStdout();
    auto served = OverlayViewController::safariAppBundleIdentifiers();
    std::string printed = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    // Cuts at each line break, so "a\nb\n" gives "a" and "b". Text after the last line break would
    // be dropped.
    for (std::size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(printed.substr(start, end - start));
    }
    return {served, lines};
  }
  // Replaces the Info.plist of a bundle, so install the browser first or the installation would
  // overwrite it. A failed ASSERT here leaves just this helper, not the test that called it.
  void writeInfo(const std::string& bundlePath, PropertyList::Dictionary info) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(PropertyList(std::move(info)),
                                                                   NSPropertyListXMLFormat_v1_0);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(mac().disk().writeFileAtomically(bundlePath + "/Contents/Info.plist", *bytes));
  }
};

TEST_F(FlavoursTest, ServesInstalledVersionsThatDrawNoIconsOfTheirOwn) {
  // The choice goes by how the version text begins, not by its size as a number: "120.1" is
  // refused like "12.0", while "15.0" is served.
  struct Case {
    std::optional<std::string> safari;
    std::optional<std::string> preview;
    std::vector<std::string> served;
  };
  const std::string safari = "com.apple.Safari";
  const std::string preview = "com.apple.SafariTechnologyPreview";
  // In this order: a flavour once installed stays installed.
  const Case cases[] = {
      {std::nullopt, std::nullopt, {}},
      {"11.1.2", std::nullopt, {safari}},
      {"12.0", std::nullopt, {}},
      {"13.1.2", "14.0", {}},
      {"120.1", "9.1.3", {preview}},  // a plain prefix test on the text
      {"15.0", "11.1.2", {safari, preview}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.safari.value_or("-") + " / " + c.preview.value_or("-"));
    // The served set is settled once per launch, so each case needs a new process. Installed
    // browsers stay on the disk, which is why the cases add flavours and do not take them away.
    relaunchApplication();
    std::vector<std::string> expectedLines;
    if (c.safari) {
      browsers().install(sim::kSafariBundleIdentifier, *c.safari);
      // The line is expected whether or not the version is served: "12.0" is printed too, though
      // its served set is empty.
      expectedLines.push_back(*c.safari + " " + kSafariLine);
    }
    if (c.preview) {
      browsers().install(sim::kSafariTechnologyPreviewBundleIdentifier, *c.preview);
      expectedLines.push_back(*c.preview + " " + kPreviewLine);
    }
    auto [served, lines] = servedSet();
    EXPECT_EQ(served, std::set<std::string>(c.served.begin(), c.served.end()));
    // One line for every flavour whose version could be read, served or not.
    EXPECT_THAT(lines, UnorderedElementsAreArray(expectedLines));
  }
}

TEST_F(FlavoursTest, AVersionThatCannotBeReadIsNeitherServedNorPrinted) {
  struct Case {
    const char* what;
    std::optional<PropertyList::Dictionary> info;  // nothing: no Info.plist at all
  };
  const Case cases[] = {
      {"no short version", PropertyList::Dictionary{{"CFBundleIdentifier", "com.apple.Safari"}}},
      {"a number for a version", PropertyList::Dictionary{{"CFBundleShortVersionString", 11}}},
      {"no information dictionary", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relaunchApplication();
    // 11.1.2 would be served, so an empty result below can come only from the information file
    // that is replaced next.
    browsers().install(sim::kSafariBundleIdentifier, "11.1.2");
    if (c.info) {
      writeInfo("/Applications/Safari.app", *c.info);
    } else {
      // The file exists here, but its content does not parse, so no dictionary can be got from it.
      ASSERT_TRUE(mac().disk().writeFileAtomically("/Applications/Safari.app/Contents/Info.plist", "not a plist"));
    }
    auto [served, lines] = servedSet();
    EXPECT_THAT(served, IsEmpty());
    EXPECT_THAT(lines, IsEmpty());
  }
}

TEST_F(FlavoursTest, TheServedSetIsSettledOncePerLaunch) {
  browsers().install(sim::kSafariBundleIdentifier, "11.1.2");
  // This first call computes the set for the whole launch. The installation of 12.0 that follows
  // changes the disk but not the settled answer.
  EXPECT_EQ(servedSet().first, std::set<std::string>{"com.apple.Safari"});
  browsers().install(sim::kSafariBundleIdentifier, "12.0");
  auto [served, lines] = servedSet();
  EXPECT_EQ(served, std::set<std::string>{"com.apple.Safari"}) << "an update is noticed at the next launch";
  EXPECT_THAT(lines, IsEmpty());

  // The new process reads the version again, finds 12.0 and serves nothing.
  relaunchApplication();
  EXPECT_THAT(servedSet().first, IsEmpty());
}

TEST_F(FlavoursTest, ListsEveryRunningInstanceOfTheServedFlavours) {
  browsers().install(sim::kSafariBundleIdentifier, "11.1.2");
  browsers().install(sim::kSafariTechnologyPreviewBundleIdentifier, "11.1.2");
  auto controller = makeController();
  auto& preview = browsers().launch(sim::kSafariTechnologyPreviewBundleIdentifier);
  // Asks the controller anew at each use, so the second expectation sees a process launched after
  // the first.
  auto pids = [&] {
    std::vector<pid_t> result;
    for (const auto& application : controller->safariApps()) result.push_back(application->processIdentifier());
    return result;
  };
  // Safari is served as well but not running, so it adds nothing to the list.
  EXPECT_THAT(pids(), ElementsAre(preview.pid()));

  // A second process with the same identifier must be listed too, after the one launched earlier.
  auto second = applications().launchProcess("Safari Technology Preview", "com.apple.SafariTechnologyPreview",
                                              "/Applications/Safari Technology Preview.app");
  EXPECT_THAT(pids(), ElementsAre(preview.pid(), second->pid));
}

TEST_F(FlavoursTest, AnUnservedSafariIsNeverWatched) {
  browsers().install(sim::kSafariBundleIdentifier, "12.0");
  launchSafari();
  auto controller = makeController();
  // The window starts out visible, so the last expectation shows that the setup call hid it. That
  // happens although the call creates no observer and no event tap for the unserved version.
  auto window = placeInWindow(controller);
  controller->setupSafariAppObservers();
  EXPECT_THAT(controller->safariAppObservers, IsEmpty());
  EXPECT_THAT(controller->eventTaps, IsEmpty());
  EXPECT_FALSE(window->isVisible()) << "Safari in front disables the overlay";
}

TEST_F(FlavoursTest, DisplayManagersAreFoundByTheirExactIdentifier) {
  auto controller = makeController();
  // The load step has not run, so the test fills in both managers itself.
  controller->regularDisplayManager = IconDisplayManager::init("com.apple.Safari", {}, {}, {});
  controller->technologyPreviewDisplayManager =
      IconDisplayManager::init("com.apple.SafariTechnologyPreview", {}, {}, {});
  struct Case {
    std::string identifier;
    std::shared_ptr<IconDisplayManager> expected;
  };
  // Near misses of the real identifiers: other letter case, a blank at the end, another
  // application and an empty text. None of them may find a manager.
  const Case cases[] = {
      {"com.apple.Safari", controller->regularDisplayManager},
      {"com.apple.SafariTechnologyPreview", controller->technologyPreviewDisplayManager},
      {"com.apple.safari", nullptr},
      {"COM.APPLE.SAFARI", nullptr},
      {"com.apple.Safari ", nullptr},
      {"com.apple.finder", nullptr},
      {"", nullptr},
  };
  // The pointers are compared, so the very manager held in the field must come back, not an equal
  // one.
  for (const auto& c : cases) EXPECT_EQ(controller->displayManagerFor(c.identifier), c.expected) << c.identifier;

  // The field is read at each call. Once it is empty the lookup gives null and does not fall back
  // to the regular manager, whose identifier is the beginning of this one.
  controller->technologyPreviewDisplayManager = nullptr;
  EXPECT_EQ(controller->displayManagerFor("com.apple.SafariTechnologyPreview"), nullptr);
}

}  // namespace
