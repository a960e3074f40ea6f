/*
 * Checks reading, writing and observing properties by string key on two small NSObject subclasses.
 * Each subclass registers getters and setters in its constructor, and key paths such as
 * "helper.enabled" walk from the controller to the helper it currently holds. Observers are
 * callbacks tied to a returned handle: they run when a key on their path, or one it depends on, is
 * announced as changed, and stop when the handle is released.
 */
#include "platform/foundation/NSKeyValueCoding.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSObject.h"

namespace {

using testing::ElementsAre;

// A launch-at-login-like helper: a Boolean with no storage of its own but an outside list.
class Helper : public NSObject {
 public:
  Helper() {
    // Both lambdas capture this, so they serve only the object that registered them; a copied
    // Helper would need its own.
    exposeProperty(
        "enabled", [this] { return KeyValue(enabled); },
        [this](const KeyValue& value) { enabled = value.boolValue(); });
  }
  bool enabled = false;
};

// A preferences-like controller: a stored flag, a title computed from it, and a helper object.
class Controller : public NSObject {
 public:
  Controller() {
    // Registered without a setter, which makes the key read-only through setValueForKey.
    exposeProperty("available", [this] { return KeyValue(available); });
    exposeProperty("title", [this] { return KeyValue(available ? "enabled" : "disabled"); });
    // A value that holds some other kind of object makes the cast give null, so the write clears
    // helper instead of keeping the old one.
    exposeProperty(
        "helper", [this] { return KeyValue(helper); },
        [this](const KeyValue& value) { helper = std::dynamic_pointer_cast<Helper>(value.objectValue()); });
  }
  std::set<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override {
    // title has no storage and is never announced itself. Without this dependency its observers
    // would hear nothing when available changes.
    if (key == "title") return {"available"};
    return NSObject::keyPathsForValuesAffectingValueForKey(key);
  }
  void announceAvailability(bool value) {
    // The field is written directly, so the change has to be announced by hand. The write must sit
    // between the two calls: an observer reads title during delivery and expects the new value.
    willChangeValueForKey("available");
    available = value;
    didChangeValueForKey("available");
  }
  bool available = false;
  std::shared_ptr<Helper> helper = std::make_shared<Helper>();
};

TEST(KeyValueCoding, ReadsAndWritesThroughKeyPaths) {
  auto controller = std::make_shared<Controller>();
  EXPECT_EQ(controller->valueForKeyPath("helper.enabled"), KeyValue(false));
  controller->setValueForKeyPath(true, "helper.enabled");
  EXPECT_TRUE(controller->helper->enabled);
  EXPECT_EQ(controller->valueForKey("title").stringValue(), "disabled");
  // Read-only and unknown keys ignore writes and read as nothing.
  controller->setValueForKey("enabled", "title");
  EXPECT_EQ(controller->valueForKey("title").stringValue(), "disabled");
  EXPECT_TRUE(controller->valueForKey("missing").isNil());
  EXPECT_TRUE(controller->valueForKeyPath("missing.enabled").isNil());
}

TEST(KeyValueCoding, BooleanAndIntegerReadingsFollowTheBoxedValues) {
  struct Case {
    KeyValue value;
    bool asBool;
    std::int64_t asInteger;
  };
  // The two readings are independent: 0.5 is true yet cuts to the integer 0, and "YES" is true but
  // has no digits. For text, leading spaces, a sign and zeros are skipped before deciding, so
  // "007" is true and "+0" false, and an integer ends at the first non-digit, so " 12x" gives 12.
  const Case cases[] = {
      {KeyValue(), false, 0},        {KeyValue(true), true, 1},   {KeyValue(0), false, 0},
      {KeyValue(-2), true, -2},      {KeyValue(0.5), true, 0},    {KeyValue("YES"), true, 0},
      {KeyValue(" true"), true, 0},  {KeyValue("no"), false, 0},  {KeyValue("007"), true, 7},
      {KeyValue("+0"), false, 0},    {KeyValue(" 12x"), true, 12}, {KeyValue(""), false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.boolValue(), c.asBool) << testing::PrintToString(c.value.stringValue());
    EXPECT_EQ(c.value.integerValue(), c.asInteger) << testing::PrintToString(c.value.stringValue());
  }
}

TEST(KeyValueObserving, DependentKeyHearsTheKeyItDependsOn) {
  auto controller = std::make_shared<Controller>();
  std::vector<std::string> titles;
  // The handle must be kept in a variable, since releasing it ends the observation. It is declared
  // after titles and so destroyed before the vector its callback writes to.
  auto observation = observeKeyPath(controller, "title", [&] {
    titles.push_back(*controller->valueForKey("title").stringValue());
  });
  controller->announceAvailability(true);
  controller->announceAvailability(false);
  EXPECT_THAT(titles, ElementsAre("enabled", "disabled"));
}

TEST(KeyValueObserving, KeyPathFollowsTheObjectItHangsOn) {
  auto controller = std::make_shared<Controller>();
  auto first = controller->helper;
  int changes = 0;
  auto observation = observeKeyPath(controller, "helper.enabled", [&] { ++changes; });

  first->setValueForKey(true, "enabled");
  EXPECT_EQ(changes, 1);
  // Re-announcing the middle key counts as a change of the whole path.
  controller->willChangeValueForKey("helper");
  controller->didChangeValueForKey("helper");
  EXPECT_EQ(changes, 2);

  auto second = std::make_shared<Helper>();
  // Replacing the helper counts as one change and moves the observation to the new object. first
  // is still alive through the test's own pointer, so its later write really tests that it was
  // detached.
  controller->setValueForKey(KeyValue(second), "helper");
  EXPECT_EQ(changes, 3);
  first->setValueForKey(false, "enabled");  // no longer on the path
  EXPECT_EQ(changes, 3);
  second->setValueForKey(true, "enabled");
  EXPECT_EQ(changes, 4);

  observation.reset();
  second->setValueForKey(false, "enabled");
  EXPECT_EQ(changes, 4);
}

TEST(KeyValueObserving, ObserverMayEndItselfOrAnotherDuringDelivery) {
  auto helper = std::make_shared<Helper>();
  std::vector<std::string> heard;
  std::shared_ptr<NSKeyValueObservation> first, second;
  first = observeKeyPath(helper, "enabled", [&] {
    heard.push_back("first");
    // This releases the handle of the callback that is still running, and the next statement still
    // uses a capture, so delivery must keep the callback alive until it returns. second was
    // registered for the same change but must be skipped once released.
    first.reset();
    second.reset();
  });
  second = observeKeyPath(helper, "enabled", [&] { heard.push_back("second"); });
  helper->setValueForKey(true, "enabled");
  helper->setValueForKey(false, "enabled");
  EXPECT_THAT(heard, ElementsAre("first"));
}

TEST(KeyValueObserving, OutlivingTheObservedObjectIsHarmless) {
  auto helper = std::make_shared<Helper>();
  auto observation = observeKeyPath(helper, "enabled", [] {});
  helper.reset();
  // The observed object may already be gone here, so ending the observation must not rely on it.
  observation.reset();
  SUCCEED();
}

}  // namespace
