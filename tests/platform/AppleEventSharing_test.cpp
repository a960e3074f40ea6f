// What the bridge makes once and hands out again: the descriptor a query packs to, the address of
// a fixed target, and the container query the specifiers of one reply have in common. None of it
// may change what an event carries or what a reply reads as.

#include <gtest/gtest.h>

#include "platform/applevents/AEMQuery.h"
#include "platform/applevents/ASAppData.h"
#include "platform/applevents/ASCommand.h"
#include "platform/applevents/ASReference.h"
#include "platform/sim/AppleEventTargets.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Descriptor = NSAppleEventDescriptor;
constexpr FourCharCode cwin = fourCharCode("cwin"), bTab = fourCharCode("bTab"),
                       pnam = fourCharCode("pnam"), pURL = fourCharCode("pURL");

// Keeps every event it gets together with its description at the time it arrived.
struct RecordingProcess {
  explicit RecordingProcess(sim::Mac& mac) {
    pid = mac.processes().launch("Fake", "com.example.fake", "/Applications/Fake.app")->pid;
    mac.service<sim::AppleEventTargets>().setHandler(pid, [this](const NSAppleEventDescriptorRef& event) {
      events.push_back({event, event->description()});
      return sim::AppleEventAnswer{reply ? reply() : Descriptor::recordDescriptor()};
    });
  }
  sim::pid_t pid;
  std::vector<std::pair<NSAppleEventDescriptorRef, std::string>> events;
  std::function<NSAppleEventDescriptorRef()> reply;
};

AEMQueryRef windowByID(int window) { return AEMQuery::app()->elements(cwin)->byID(window); }
AEMQueryRef tabOfWindow(int tab, int window) { return windowByID(window)->elements(bTab)->at(tab); }

class AppleEventSharingTest : public testing_support::SimulatedMacTest {
 protected:
  ASAppDataRef appDataFor(const RecordingProcess& process) {
    return ASAppData::appDataWithApplicationClass(&AEMApplication::applicationWithTarget, nullptr,
                                                  &ASReference::referenceWithAppData<ASReference>, kASTargetPID,
                                                  std::int64_t{process.pid});
  }
};

// Events that carry the same reference, the queries built on it and the same target keep what
// they carried when later events are made and sent; and every query packs as a fresh pack would.
TEST_F(AppleEventSharingTest, EventsKeepWhatTheyCarried) {
  RecordingProcess process(mac());
  auto appData = appDataFor(process);
  auto fresh = [&](const AEMQueryRef& query) {
    return query->pack([&](const ASValue& value) { return appData->pack(value); });
  };
  auto reference = [&](AEMQueryRef query) {
    return ASReference::referenceWithAppData<ASReference>(appData, std::move(query));
  };
  auto window = AEMQuery::app()->elements(cwin)->byID(7);
  auto tab = window->elements(bTab)->at(2);
  std::vector<AEMQueryRef> queries = {tab,
                                      tab->property(pnam),
                                      tab->property(pURL),
                                      window,
                                      window->elements(bTab)->byTest(AEMQuery::its()->property(pnam)->equals("a")),
                                      tab->property(pnam)};
  for (const auto& query : queries) reference(query)->getItem();
  // The same reference as a command's direct parameter, inside a list, and as a keyword parameter.
  auto tabReference = reference(tab);
  auto command = ASCommand::commandWithAppData<ASCommand>(appData, fourCharCode("core"), fourCharCode("clos"),
                                                          ASList{tabReference, "x"}, tabReference);
  command->setParameter(tabReference, fourCharCode("kfil"));
  command->send();
  tabReference->getItem();

  ASSERT_EQ(process.events.size(), queries.size() + 2);
  for (const auto& [event, description] : process.events) EXPECT_EQ(event->description(), description);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& direct = process.events[i].first->paramDescriptorForKeyword(keyDirectObject);
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, *fresh(queries[i])) << direct->description();
  }
  const auto& sent = *process.events[queries.size()].first;
  EXPECT_EQ(*sent.paramDescriptorForKeyword(fourCharCode("kfil")), *fresh(tab));
  ASSERT_EQ(sent.paramDescriptorForKeyword(keyDirectObject)->numberOfItems(), 2);
  EXPECT_EQ(*sent.paramDescriptorForKeyword(keyDirectObject)->descriptorAtIndex(1), *fresh(tab));
  EXPECT_EQ(*process.events.back().first->paramDescriptorForKeyword(keyDirectObject), *fresh(tab));
  for (const auto& [event, description] : process.events) {
    ASSERT_TRUE(event->targetDescriptor());
    EXPECT_EQ(event->targetDescriptor()->int32Value(), process.pid);
  }
}

// Specifiers of one reply share a container query only where their containers are equal; each
// reads back as the specifier it came as.
TEST_F(AppleEventSharingTest, SpecifiersOfOneReplyKeepTheirOwnContainers) {
  RecordingProcess process(mac());
  auto appData = appDataFor(process);
  // Made afresh each time, as a reply's specifiers are.
  auto fresh = [&](const AEMQueryRef& query) {
    return query->pack([&](const ASValue& value) { return appData->pack(value); });
  };
  const std::vector<std::pair<int, int>> tabs = {{1, 11}, {2, 11}, {1, 12}, {3, 11}, {3, 11}, {2, 12}};
  process.reply = [&] {
    auto list = Descriptor::listDescriptor();
    for (const auto& [tab, window] : tabs) list->insertDescriptor(fresh(tabOfWindow(tab, window)), 0);
    // A window's own specifier and a list of tabs inside the list.
    list->insertDescriptor(fresh(windowByID(11)), 0);
    auto inner = Descriptor::listDescriptor();
    inner->insertDescriptor(fresh(tabOfWindow(4, 13)), 0);
    list->insertDescriptor(std::move(inner), 0);
    auto reply = Descriptor::recordDescriptor();
    reply->setParamDescriptor(std::move(list), keyDirectObject);
    return reply;
  };
  auto result = ASReference::referenceWithAppData<ASReference>(appData, AEMQuery::app()->elements(bTab))->getItem();
  ASSERT_TRUE(result.list());
  ASSERT_EQ(result.list()->size(), tabs.size() + 2);

  auto windowOf = [](const ASValue& item) -> AEMQueryRef {
    auto reference = item.objectAs<ASReference>();
    return reference ? reference->aemReference()->container() : nullptr;
  };
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    SCOPED_TRACE(i);
    auto reference = (*result.list())[i].objectAs<ASReference>();
    ASSERT_TRUE(reference);
    const auto& query = reference->aemReference();
    EXPECT_EQ(query->form(), AEMQuery::Form::index);
    EXPECT_EQ(query->want(), bTab);
    EXPECT_EQ(*query->data().integer(), tabs[i].first);
    ASSERT_TRUE(query->container());
    EXPECT_EQ(query->container()->form(), AEMQuery::Form::uniqueID);
    EXPECT_EQ(*query->container()->data().integer(), tabs[i].second);
    EXPECT_TRUE(query->container()->container()->isRoot());
    // Each packs back to the specifier it came as.
    EXPECT_EQ(*appData->pack(reference), *fresh(tabOfWindow(tabs[i].first, tabs[i].second)));
  }
  // Neighbours in one window have one query of it.
  EXPECT_EQ(windowOf((*result.list())[0]), windowOf((*result.list())[1]));
  EXPECT_NE(windowOf((*result.list())[1]), windowOf((*result.list())[2]));

  auto window = (*result.list())[tabs.size()].objectAs<ASReference>();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->aemReference()->form(), AEMQuery::Form::uniqueID);
  EXPECT_EQ(*window->aemReference()->data().integer(), 11);
  const auto* inner = (*result.list())[tabs.size() + 1].list();
  ASSERT_TRUE(inner && inner->size() == 1);
  EXPECT_EQ(*windowOf(inner->front())->data().integer(), 13);
}

}  // namespace
