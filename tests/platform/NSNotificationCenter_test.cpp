/*
 * Registers observers on the simulated application's notification centres, posts to them and
 * checks who was called, how often and in what order. Listener covers the selector route and
 * record() the block route; both can append a label to a vector owned by the test, so a single
 * comparison shows the whole delivery. Tests register first, post next and then look at the vector
 * or at the notifications a listener kept. Delivery is expected to be synchronous, so no run loop
 * is turned between a post and its check.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gmock/gmock.h>

#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records every notification its selector receives.
class Listener : public NSObject {
 public:
  // With heard left null the listener keeps only the notifications themselves. The vector is
  // borrowed, so it must outlive any delivery to this listener.
  explicit Listener(std::vector<std::string>* heard = nullptr, std::string label = "")
      : heard_(heard), label_(std::move(label)) {
    exposeSelector("noticed:", [this](const id& object) {
      // A selector takes a plain id, so the notification arrives wrapped in an object. If the cast
      // fails the label is still logged but received stays as it was, which a size check then
      // shows.
      auto wrapped = std::dynamic_pointer_cast<NSNotificationObject>(object);
      if (wrapped) received.push_back(wrapped->notification);
      if (heard_) heard_->push_back(label_);
    });
  }
  std::vector<NSNotification> received;

 private:
  std::vector<std::string>* heard_;
  std::string label_;
};

class NSNotificationCenterTest : public testing_support::SimulatedMacTest {
 protected:
  NSNotificationCenter& center() { return NSNotificationCenter::defaultCenter(); }
  // A block observer that records its label.
  id record(std::vector<std::string>& heard, std::string label,
            std::optional<NSNotificationName> name = std::nullopt, const id& object = nullptr) {
    // The vector is captured by reference and must live as long as a post can still reach this
    // block; the label is copied into the block.
    return center().addObserverForName(std::move(name), object,
                                       [&heard, label](const NSNotification&) { heard.push_back(label); });
  }
};

TEST_F(NSNotificationCenterTest, ObserversChooseByNameAndObject) {
  auto window = std::make_shared<NSObject>();
  auto other = std::make_shared<NSObject>();
  std::vector<std::string> heard;
  record(heard, "everything");
  record(heard, "name", "didMove");
  record(heard, "object", std::nullopt, window);
  record(heard, "name and object", "didMove", window);

  // A registration without a name or object matches any, and where both are given both must match.
  // Posting didMove from other therefore reaches only "everything" and "name", and a null sender
  // does not satisfy a filter on window.
  struct Case {
    const char* name;
    id object;
    std::vector<std::string> heard;
  } cases[] = {
      {"didMove", window, {"everything", "name", "object", "name and object"}},
      {"didMove", other, {"everything", "name"}},
      {"didMove", nullptr, {"everything", "name"}},
      {"didClose", window, {"everything", "object"}},
      {"didClose", nullptr, {"everything"}},
  };
  for (const auto& c : cases) {
    // The four registrations serve the whole table, so only the log is emptied between cases.
    heard.clear();
    center().postNotificationName(c.name, c.object);
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

TEST_F(NSNotificationCenterTest, DeliveryIsSynchronousInRegistrationOrderAcrossBothKinds) {
  std::vector<std::string> heard;
  auto first = std::make_shared<Listener>(&heard, "first selector");
  auto second = std::make_shared<Listener>(&heard, "second selector");
  center().addObserver(first, "noticed:", "ping", nullptr);
  record(heard, "block", "ping");
  // Having no name filter, this observer also shows that such observers are not served in a
  // separate pass: it is heard last only because it was registered last.
  center().addObserver(second, "noticed:", std::nullopt, nullptr);

  center().postNotificationName("ping", nullptr);
  EXPECT_THAT(heard, ElementsAre("first selector", "block", "second selector"));
}

TEST_F(NSNotificationCenterTest, SelectorObserverGetsTheNotificationAndIsHeldWeakly) {
  auto sender = std::make_shared<NSObject>();
  auto payload = std::make_shared<int>(42);
  auto listener = std::make_shared<Listener>();
  std::weak_ptr<Listener> watch = listener;
  center().addObserver(listener, "noticed:", "ping", nullptr);

  center().postNotificationName("ping", sender, payload);
  ASSERT_EQ(listener->received.size(), 1u);
  EXPECT_EQ(listener->received[0].name, "ping");
  EXPECT_EQ(listener->received[0].object, sender);
  // Shared pointers compare by address, so this asks for the very payload object, not for an equal
  // copy.
  EXPECT_EQ(listener->received[0].userInfo, payload);

  // The registration was never removed, so the post below meets an observer that no longer exists.
  listener.reset();
  EXPECT_TRUE(watch.expired());
  center().postNotificationName("ping", sender);  // nobody left to hear it
}

TEST_F(NSNotificationCenterTest, RemovingAnObserverRemovesEveryOneOfItsRegistrations) {
  // Removes itself when it goes, as a display manager does.
  class SelfRemoving : public Listener {
   public:
    // During destruction no shared_ptr to this object can be obtained any more, so removal has to
    // work from the raw address alone.
    ~SelfRemoving() override { NSNotificationCenter::defaultCenter().removeObserver(this); }
  };
  auto removed = std::make_shared<Listener>();
  auto kept = std::make_shared<Listener>();
  center().addObserver(removed, "noticed:", "a", nullptr);
  center().addObserver(removed, "noticed:", "b", nullptr);
  // Three registrations, one of them without a name: a removal that stopped at the first match
  // would still let "a" or "b" through.
  center().addObserver(removed, "noticed:", std::nullopt, nullptr);
  center().addObserver(kept, "noticed:", "a", nullptr);
  center().removeObserver(removed);
  center().postNotificationName("a", nullptr);
  center().postNotificationName("b", nullptr);
  EXPECT_THAT(removed->received, IsEmpty());
  // Only the post of "a" counts for this listener, giving 1; the second post of "a" further down
  // brings it to 2.
  EXPECT_EQ(kept->received.size(), 1u);

  auto selfRemoving = std::make_shared<SelfRemoving>();
  center().addObserver(selfRemoving, "noticed:", "a", nullptr);
  selfRemoving.reset();
  center().postNotificationName("a", nullptr);
  EXPECT_EQ(kept->received.size(), 2u);
}

TEST_F(NSNotificationCenterTest, BlockObserverStaysUntilItsTokenIsRemoved) {
  std::vector<std::string> heard;
  std::weak_ptr<NSObject> token = record(heard, "block", "ping");  // the returned token is dropped
  center().postNotificationName("ping", nullptr);
  ASSERT_FALSE(token.expired());
  // lock() gives a strong reference that ends with this statement, so the expiry check below
  // depends on the centre having released its own.
  center().removeObserver(token.lock());
  center().postNotificationName("ping", nullptr);
  EXPECT_THAT(heard, ElementsAre("block"));
  EXPECT_TRUE(token.expired());
}

TEST_F(NSNotificationCenterTest, ObserversRemovedDuringADeliveryHearNothingMoreOfIt) {
  std::vector<std::string> heard;
  // Both ids are captured by reference and read only when a post runs the block, so they may be
  // filled in after it is written. The remover and the dropper must be registered ahead of the
  // observers they take away, or those would already have been called.
  id later;
  id self;
  self = center().addObserverForName("ping", nullptr, [&](const NSNotification&) {
    heard.push_back("remover");
    center().removeObserver(self);
    center().removeObserver(later);
  });
  auto dropped = std::make_shared<Listener>(&heard, "dropped");
  center().addObserverForName("ping", nullptr, [&](const NSNotification&) {
    heard.push_back("dropper");
    dropped.reset();  // the last reference to a selector observer still to come
  });
  center().addObserver(dropped, "noticed:", "ping", nullptr);
  later = record(heard, "later", "ping");
  record(heard, "last", "ping");

  center().postNotificationName("ping", nullptr);
  // "later" is removed and "dropped" is destroyed while the delivery is under way, yet neither is
  // heard, and "last" shows that the delivery goes on past the gaps.
  EXPECT_THAT(heard, ElementsAre("remover", "dropper", "last"));
  heard.clear();
  center().postNotificationName("ping", nullptr);
  EXPECT_THAT(heard, ElementsAre("dropper", "last"));
}

TEST_F(NSNotificationCenterTest, ObserverAddedDuringADeliveryHearsTheNextOne) {
  std::vector<std::string> heard;
  bool added = false;
  center().addObserverForName("ping", nullptr, [&](const NSNotification&) {
    heard.push_back("adder");
    // Without the flag each further post would add one more observer. The first post logs only
    // "adder"; the second logs "adder" and then "added".
    if (!added) record(heard, "added", "ping");
    added = true;
  });
  center().postNotificationName("ping", nullptr);
  EXPECT_THAT(heard, ElementsAre("adder"));
  center().postNotificationName("ping", nullptr);
  EXPECT_THAT(heard, ElementsAre("adder", "adder", "added"));
}

TEST_F(NSNotificationCenterTest, NestedPostsDeliverInsideTheObserverThatPosts) {
  std::vector<std::string> heard;
  center().addObserverForName("outer", nullptr, [&](const NSNotification&) {
    heard.push_back("outer begins");
    // This post returns only when its own observers have run, which puts their label between the
    // two outer ones.
    center().postNotificationName("inner", nullptr);
    heard.push_back("outer ends");
  });
  record(heard, "inner", "inner");
  center().postNotificationName("outer", nullptr);
  EXPECT_THAT(heard, ElementsAre("outer begins", "inner", "outer ends"));
}

TEST_F(NSNotificationCenterTest, TheDefaultAndTheWorkspaceCentresAreSeparateAndPerLaunch) {
  std::vector<std::string> heard;
  // No name filter, so anything leaking over from the workspace centre would be logged as
  // "default".
  record(heard, "default");
  workspaceNotificationCenter().addObserverForName(
      std::nullopt, nullptr, [&](const NSNotification&) { heard.push_back("workspace"); });
  workspaceNotificationCenter().postNotificationName("NSWorkspaceDidLaunchApplicationNotification",
                                                     nullptr);
  EXPECT_THAT(heard, ElementsAre("workspace"));

  // Both registrations belong to the run that ends here, so posts in the new run must reach
  // neither.
  relaunchApplication();
  heard.clear();
  center().postNotificationName("ping", nullptr);
  workspaceNotificationCenter().postNotificationName("NSWorkspaceDidLaunchApplicationNotification",
                                                     nullptr);
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(NSNotificationCenterTest, AnObserverThatEndsTheProcessEndsTheDelivery) {
  std::vector<std::string> heard;
  center().addObserverForName("NSApplicationWillTerminateNotification", nullptr,
                              [&](const NSNotification&) {
                                heard.push_back("quits");
                                // Ending the process inside a block has to stop the delivery
                                // before the next observer, while the test itself carries on to
                                // its check.
                                quitApplication();
                              });
  record(heard, "after", "NSApplicationWillTerminateNotification");
  center().postNotificationName("NSApplicationWillTerminateNotification", nullptr);
  EXPECT_THAT(heard, ElementsAre("quits"));
}

}  // namespace
