// The Apple-event bridge against a small fake process of the simulated Mac: packing specifiers,
// targets, the get operation's replies, time-outs, and the incoming-event table.

#include <gtest/gtest.h>

#include "platform/applevents/AEMQuery.h"
#include "platform/applevents/ASAppData.h"
#include "platform/applevents/ASCommand.h"
#include "platform/applevents/ASConstant.h"
#include "platform/applevents/ASReference.h"
#include "platform/applevents/ASReferenceRenderer.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/sim/AppleEventTargets.h"
#include "tests/support/SimulatedMac.h"

namespace {

using Descriptor = NSAppleEventDescriptor;

// A process that records the events it gets and answers with `answer`.
struct FakeProcess {
  // Launches the process first, because the handler is registered under its pid. The handler
  // captures this, so the object has to stay at the same address for as long as events can reach
  // it. It reads answer anew for each event, which lets a test replace the answer between two
  // sends without registering again.
  FakeProcess(sim::Mac& mac, std::string name = "Fake", std::string bundleIdentifier = "com.example.fake",
              std::string bundlePath = "/Applications/Fake.app") {
    pid = mac.processes().launch(std::move(name), std::move(bundleIdentifier), std::move(bundlePath))->pid;
    mac.service<sim::AppleEventTargets>().setHandler(pid, [this](const NSAppleEventDescriptorRef& event) {
      events.push_back(event);
      return answer(event);
    });
  }
  sim::pid_t pid;
  std::vector<NSAppleEventDescriptorRef> events;
  // The default is a reply record with no direct object: the event was answered, but there is no
  // result in it. Tests that only count or inspect events can leave it as it is.
  std::function<sim::AppleEventAnswer(const NSAppleEventDescriptorRef&)> answer = [](const auto&) {
    return sim::AppleEventAnswer{Descriptor::recordDescriptor()};
  };
};

// The result of an event travels in the reply's direct object, so this is the shape from which
// getItem takes its value.
NSAppleEventDescriptorRef replyWith(NSAppleEventDescriptorRef result) {
  auto reply = Descriptor::recordDescriptor();
  reply->setParamDescriptor(std::move(result), keyDirectObject);
  return reply;
}

// A failure is a reply that carries an error number and no direct object.
NSAppleEventDescriptorRef errorReply(int error) {
  auto reply = Descriptor::recordDescriptor();
  reply->setParamDescriptor(Descriptor::descriptorWithInt32(error), keyErrorNumber);
  return reply;
}

// Builds the specifier by hand and not through AEMQuery, so that a test of unpacking does not
// depend on the packing code. The null container stands for the application itself, and the key
// data is the window's id as a 32-bit integer.
NSAppleEventDescriptorRef windowByID(int id) {
  auto specifier = Descriptor::recordDescriptor(typeObjectSpecifier);
  specifier->setDescriptor(Descriptor::descriptorWithTypeCode(fourCharCode("cwin")), keyAEDesiredClass);
  specifier->setDescriptor(Descriptor::nullDescriptor(), keyAEContainer);
  specifier->setDescriptor(Descriptor::descriptorWithEnumCode(formUniqueID), keyAEKeyForm);
  specifier->setDescriptor(Descriptor::descriptorWithInt32(id), keyAEKeyData);
  return specifier;
}

class AppleEventBridgeTest : public testing_support::SimulatedMacTest {
 protected:
  // Application data with the bridge's base classes, and a constant class that knows "msng".
  ASAppDataRef appDataFor(ASTargetType type, ASValue data) {
    return ASAppData::appDataWithApplicationClass(
        &AEMApplication::applicationWithTarget,
        [](FourCharCode code) -> std::shared_ptr<ASConstant> {
          // Null means the code has no constant. Unpacking then keeps the descriptor, which the
          // test of unpacking by kind checks with "zzzz".
          if (code != fourCharCode("msng")) return nullptr;
          return ASConstant::constantWithName<ASConstant>("missingValue", typeType, code);
        },
        &ASReference::referenceWithAppData<ASReference>, type, std::move(data));
  }
  // Every call builds new application data, so references from two calls share nothing but the
  // pid. A test that compares application data has to start from one and the same reference.
  std::shared_ptr<ASReference> referenceTo(const FakeProcess& process, AEMQueryRef query) {
    return ASReference::referenceWithAppData<ASReference>(
        appDataFor(kASTargetPID, std::int64_t{process.pid}), std::move(query));
  }
};

TEST(FourCharCodeTest, TrailingBlanksBelongToTheCode) {
  // Each character fills one byte, the first one highest: 'I' is 0x49, 'D' is 0x44 and each blank
  // is 0x20. Dropping or trimming the blanks would give another code.
  EXPECT_EQ(fourCharCode("ID  "), 0x49442020u);
  EXPECT_NE(fourCharCode("ask "), fourCharCode(" ask"));
  EXPECT_EQ(stringFromFourCharCode(fourCharCode("ask ")), "ask ");
  EXPECT_EQ(stringFromFourCharCode(fourCharCode("****")), "****");
}

// Every step packs to the object model's shape and unpacks to a query that packs the same way.
TEST_F(AppleEventBridgeTest, QueriesPackAndUnpackSymmetrically) {
  // The target plays no part here, as nothing is sent; the application data only turns values into
  // descriptors and back.
  auto appData = appDataFor(kASTargetCurrent, nullptr);
  auto pack = [&](const ASValue& value) { return appData->pack(value); };
  auto unpack = [&](const NSAppleEventDescriptorRef& d) { return appData->unpack(d); };
  const FourCharCode cwin = fourCharCode("cwin"), bTab = fourCharCode("bTab"), pnam = fourCharCode("pnam");
  auto windows = [&] { return AEMQuery::app()->elements(cwin); };
  auto name = [&] { return AEMQuery::its()->property(pnam); };
  // Each entry is a label for failure messages and a query. Together they cover positions from
  // both ends, names, ids, ordinals, relatives, ranges, filters, insertion points and the
  // different roots, and several of them nest one step in another so that containers are packed
  // recursively.
  std::vector<std::pair<std::string, AEMQueryRef>> cases = {
      {"every", windows()},
      {"index", windows()->at(1)},
      {"negative index", windows()->at(-2)},
      {"by name", windows()->byName("Inbox")},
      {"by id", windows()->byID(7)},
      {"ordinals", windows()->last()->elements(bTab)->first()},
      {"middle any", windows()->middle()->elements(bTab)->any()},
      {"relative", windows()->at(1)->next(cwin)->previous(bTab)},
      {"range of positions", windows()->at(1)->elements(bTab)->at(2, 4)},
      {"range of names", windows()->byRange("a", "b")},
      {"range of specifiers", windows()->byRange(AEMQuery::con()->elements(cwin)->at(1), AEMQuery::con()->elements(cwin)->last())},
      {"filter", windows()->byTest(name()->beginsWith("A")->AND(name()->endsWith("z")))},
      {"filter or not", windows()->byTest(name()->contains("x")->OR(name()->notEquals("y"))->NOT())},
      {"comparisons", windows()->byTest(name()->greaterThan(1)->AND(ASList{name()->lessOrEquals(2), name()->lessThan(3), name()->greaterOrEquals(0), name()->equals(1)}))},
      {"is in", windows()->byTest(name()->isIn("abc"))},
      {"insertions", windows()->at(1)->elements(bTab)->end()},
      {"before after beginning", windows()->at(1)->before()},
      {"property of a property", windows()->at(1)->property(fourCharCode("cTab"))->property(pnam)},
      {"custom root", AEMQuery::customRoot("root")->elements(cwin)},
      {"selector on a property", windows()->at(1)->property(fourCharCode("cTab"))->at(2)},
  };
  // The comparison is made between descriptors, not queries: pack, unpack, pack again, and the two
  // packed forms must be equal. A step that lost or altered something while unpacking would show
  // up as a difference in the second form. Both descriptions are printed so that the differing
  // part can be found.
  for (const auto& [label, query] : cases) {
    SCOPED_TRACE(label);
    auto packed = query->pack(pack);
    ASSERT_TRUE(packed);
    auto again = AEMQuery::unpack(*packed, unpack);
    ASSERT_TRUE(again);
    auto repacked = again->pack(pack);
    ASSERT_TRUE(repacked);
    EXPECT_EQ(*packed, *repacked) << packed->description() << "\n" << repacked->description();
  }
}

TEST_F(AppleEventBridgeTest, PackedShapesFollowTheObjectModel) {
  auto appData = appDataFor(kASTargetCurrent, nullptr);
  // The inner lambda is how a query packs the plain values inside it, such as an index or a name.
  // The query itself builds the specifiers around them.
  auto pack = [&](const AEMQueryRef& q) { return q->pack([&](const ASValue& v) { return appData->pack(v); }); };
  const FourCharCode cwin = fourCharCode("cwin");

  // Element 1 of the windows: the container of the selection is the application (null).
  auto first = pack(AEMQuery::app()->elements(cwin)->at(1));
  EXPECT_EQ(first->descriptorType(), typeObjectSpecifier);
  EXPECT_EQ(first->descriptorForKeyword(keyAEDesiredClass)->typeCodeValue(), cwin);
  EXPECT_EQ(first->descriptorForKeyword(keyAEContainer)->descriptorType(), typeNull);
  EXPECT_EQ(first->descriptorForKeyword(keyAEKeyForm)->enumCodeValue(), formAbsolutePosition);
  EXPECT_EQ(first->descriptorForKeyword(keyAEKeyData)->int32Value(), 1);

  // A property's class is "prop" and its key the property code.
  auto name = pack(AEMQuery::app()->property(fourCharCode("pnam")));
  EXPECT_EQ(name->descriptorForKeyword(keyAEDesiredClass)->typeCodeValue(), cProperty);
  EXPECT_EQ(name->descriptorForKeyword(keyAEKeyData)->typeCodeValue(), fourCharCode("pnam"));

  // Numbers as range boundaries are positions among the same class in the current container.
  auto range = pack(AEMQuery::app()->elements(cwin)->at(2, 4))->descriptorForKeyword(keyAEKeyData);
  auto start = range->descriptorForKeyword(keyAERangeStart);
  EXPECT_EQ(start->descriptorForKeyword(keyAEContainer)->descriptorType(), typeCurrentContainer);
  EXPECT_EQ(start->descriptorForKeyword(keyAEDesiredClass)->typeCodeValue(), cwin);
  // The range runs from 2 to 4, so its start is a complete specifier for element 2, not the bare
  // number.
  EXPECT_EQ(start->descriptorForKeyword(keyAEKeyData)->int32Value(), 2);

  // "is in" goes out as "contains" with the operands swapped; "not equals" as NOT of "=".
  auto isIn = pack(AEMQuery::its()->property(fourCharCode("pnam"))->isIn("abc"));
  EXPECT_EQ(isIn->descriptorForKeyword(keyAECompOperator)->enumCodeValue(), kAEContains);
  // The literal becomes the first operand and the property the second: "name is in abc" turns into
  // "abc contains name".
  EXPECT_EQ(isIn->descriptorForKeyword(keyAEObject1)->stringValue(), "abc");
  EXPECT_EQ(isIn->descriptorForKeyword(keyAEObject2)->descriptorType(), typeObjectSpecifier);
  // The comparison has no operator of its own for inequality, so the outer descriptor is a logical
  // one with NOT as its operator.
  auto notEquals = pack(AEMQuery::its()->property(fourCharCode("pnam"))->notEquals(1));
  EXPECT_EQ(notEquals->descriptorType(), typeLogicalDescriptor);
  EXPECT_EQ(notEquals->descriptorForKeyword(keyAELogicalOperator)->enumCodeValue(), kAENOT);

  // Values that have no descriptor form make the whole query unpackable.
  EXPECT_FALSE(pack(AEMQuery::app()->elements(cwin)->byName(kASNoDirectParameter)));
  // An arbitrary object has no descriptor form either, and the failure of this one key has to
  // surface as a null result for the whole specifier.
  EXPECT_FALSE(pack(AEMQuery::app()->elements(cwin)->byName(std::make_shared<NSObject>())));
}

TEST_F(AppleEventBridgeTest, IntegersPackByWidthAndValuesUnpackByKind) {
  auto appData = appDataFor(kASTargetCurrent, nullptr);
  // The limits of 32 bits decide the type. 2147483647 is 2^31 - 1 and still fits, one more needs
  // 64 bits, and -2147483648 is the lowest value that fits.
  EXPECT_EQ(appData->pack(std::int64_t{2147483647})->descriptorType(), typeSInt32);
  EXPECT_EQ(appData->pack(std::int64_t{2147483648})->descriptorType(), typeSInt64);
  EXPECT_EQ(appData->pack(std::int64_t{-2147483648LL})->descriptorType(), typeSInt32);

  // One list carries a value of each kind through packing and back, including an empty list and a
  // record inside it, so nesting is checked together with the kinds.
  ASValue value = appData->unpack(appData->pack(ASList{true, 3, 0.5, "a", ASList{}, ASRecord{{fourCharCode("pnam"), "n"}}}));
  ASSERT_TRUE(value.list());
  const auto& items = *value.list();
  // Asserted, not merely expected, because the lines below index up to items[5].
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(*items[0].boolean(), true);
  EXPECT_EQ(*items[1].integer(), 3);
  EXPECT_EQ(*items[2].real(), 0.5);
  EXPECT_EQ(*items[3].text(), "a");
  // An empty list has to come back as a list with no items, not as nothing.
  EXPECT_TRUE(items[4].list() && items[4].list()->empty());
  ASSERT_TRUE(items[5].record());
  // A record unpacks to key and value pairs; second is the value stored under "pnam".
  EXPECT_EQ(*(*items[5].record())[0].second.text(), "n");

  // A type the constant class knows is its constant; one it does not know stays a descriptor.
  auto known = appData->unpack(Descriptor::descriptorWithTypeCode(fourCharCode("msng")));
  ASSERT_TRUE(known.objectAs<ASConstant>());
  EXPECT_EQ(known.objectAs<ASConstant>()->AS_name(), "missingValue");
  auto unknown = appData->unpack(Descriptor::descriptorWithEnumCode(fourCharCode("zzzz")));
  ASSERT_TRUE(unknown.objectAs<Descriptor>());
  EXPECT_EQ(unknown.objectAs<Descriptor>()->enumCodeValue(), fourCharCode("zzzz"));
  EXPECT_TRUE(appData->unpack(Descriptor::nullDescriptor()).isNothing());
}

TEST_F(AppleEventBridgeTest, GetSendsTheStandardGetEventAndUnpacksTheReply) {
  FakeProcess fake(mac());
  ASList windows;
  fake.answer = [](const NSAppleEventDescriptorRef&) {
    auto list = Descriptor::listDescriptor();
    // Index 0 appends to an Apple event list, whose items count from 1. The windows therefore end
    // up in the order 11, 12, as the last check of this test relies on.
    list->insertDescriptor(windowByID(11), 0);
    list->insertDescriptor(windowByID(12), 0);
    return sim::AppleEventAnswer{replyWith(list)};
  };
  auto reference = referenceTo(fake, AEMQuery::app()->elements(fourCharCode("cwin")));
  auto result = reference->getItem();

  ASSERT_EQ(fake.events.size(), 1u);
  const auto& event = *fake.events[0];
  EXPECT_EQ(event.eventClass(), fourCharCode("core"));
  EXPECT_EQ(event.eventID(), fourCharCode("getd"));
  // The reference's own query travels as the event's direct object, which tells the receiver what
  // to get.
  auto direct = event.paramDescriptorForKeyword(keyDirectObject);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->descriptorForKeyword(keyAEDesiredClass)->typeCodeValue(), fourCharCode("cwin"));

  // Specifiers come back as references of the reference class, bound to the same data.
  ASSERT_TRUE(result.list());
  ASSERT_EQ(result.list()->size(), 2u);
  for (const auto& item : *result.list()) {
    auto window = item.objectAs<ASReference>();
    ASSERT_TRUE(window);
    // Sharing the application data is what lets a returned window be used as a target straight
    // away: events sent through it go to the same process.
    EXPECT_EQ(window->appData(), reference->appData());
    EXPECT_EQ(window->aemReference()->form(), AEMQuery::Form::uniqueID);
  }
  // The unpacked list counts from 0, so at(1) is the second window, with id 12.
  EXPECT_EQ(*result.list()->at(1).objectAs<ASReference>()->aemReference()->data().integer(), 12);
}

TEST_F(AppleEventBridgeTest, FailedEventsGiveNothing) {
  FakeProcess fake(mac());
  // Makes a new reference for each attempt, so no case can be influenced by an earlier one.
  auto reference = [&] { return referenceTo(fake, AEMQuery::app()->property(fourCharCode("pnam"))); };
  struct Case {
    const char* label;
    std::function<sim::AppleEventAnswer(const NSAppleEventDescriptorRef&)> answer;
  };
  // The cases differ in where the result goes missing: an error number in the reply, a reply
  // without a direct object, an answer without a reply, and a direct object that is null. The
  // caller sees the same for all four, namely nothing.
  std::vector<Case> cases = {
      {"error reply", [](const auto&) { return sim::AppleEventAnswer{errorReply(errAEIllegalIndex)}; }},
      {"no result", [](const auto&) { return sim::AppleEventAnswer{Descriptor::recordDescriptor()}; }},
      {"no reply", [](const auto&) { return sim::AppleEventAnswer{}; }},
      {"null result", [](const auto&) { return sim::AppleEventAnswer{replyWith(Descriptor::nullDescriptor())}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fake.answer = c.answer;
    EXPECT_TRUE(reference()->getItem().isNothing());
  }

  // A reference bound to no application sends nothing.
  auto unbound = ASReference::referenceWithAppData<ASReference>(nullptr, AEMQuery::app());
  // The count is compared with its value before the call, since the cases above have already left
  // their events in the list.
  auto before = fake.events.size();
  EXPECT_TRUE(unbound->getItem().isNothing());
  EXPECT_EQ(fake.events.size(), before);

  // A process that has ended, or one without a handler, answers nothing.
  auto silent = mac().processes().launch("Silent", "com.example.silent", "/Applications/Silent.app");
  EXPECT_TRUE(ASReference::referenceWithAppData<ASReference>(appDataFor(kASTargetPID, std::int64_t{silent->pid}), AEMQuery::app())->getItem().isNothing());
  // The process ends first and is then given an answer with a real result. Had the event still
  // been delivered, "x" would come back, so nothing can only mean that the ended process was not
  // asked.
  mac().processes().terminate(fake.pid);
  fake.answer = [](const auto&) { return sim::AppleEventAnswer{replyWith(Descriptor::descriptorWithString("x"))}; };
  EXPECT_TRUE(reference()->getItem().isNothing());
}

// A slow answer lets its time pass without running the loop; past the time-out the bridge gives
// up after exactly its default time-out.
TEST_F(AppleEventBridgeTest, SlowAnswersAndTimeOuts) {
  FakeProcess fake(mac());
  bool timerFired = false;
  // A witness for the run loop. It falls due after 1 second, while the first answer takes 5, so it
  // would fire during the wait if the bridge ran the loop.
  runLoop().scheduleTimer(1.0, 0, [&] { timerFired = true; });
  auto reference = referenceTo(fake, AEMQuery::app()->property(fourCharCode("pnam")));

  fake.answer = [](const auto&) {
    // The second field is the time the answer takes. 5.0 lies within the time-out, so the result
    // arrives and the clock moves on by exactly that much.
    return sim::AppleEventAnswer{replyWith(Descriptor::descriptorWithString("slow")), 5.0};
  };
  double start = now();
  auto result = reference->getItem();
  ASSERT_TRUE(result.text());
  EXPECT_EQ(*result.text(), "slow");
  EXPECT_DOUBLE_EQ(now() - start, 5.0);
  EXPECT_FALSE(timerFired);

  fake.answer = [](const auto&) {
    // One second too late. The clock must advance by the time-out alone and not by the extra
    // second, and the "late" result must not be returned.
    return sim::AppleEventAnswer{replyWith(Descriptor::descriptorWithString("late")), kASDefaultTimeout + 1};
  };
  start = now();
  EXPECT_TRUE(reference->getItem().isNothing());
  EXPECT_DOUBLE_EQ(now() - start, kASDefaultTimeout);

  // Here the third field is set, with no reply and a delay of 0. The bridge must still wait out
  // its full time-out, not return at once.
  fake.answer = [](const auto&) { return sim::AppleEventAnswer{nullptr, 0, true}; };
  start = now();
  EXPECT_TRUE(reference->getItem().isNothing());
  EXPECT_DOUBLE_EQ(now() - start, kASDefaultTimeout);
  EXPECT_FALSE(timerFired);
  // The clock has long passed the timer's due time, yet it fires only now that the loop runs. This
  // also shows that the timer was valid all along, so the earlier checks were not passing for want
  // of a timer.
  runLoop().runReady();
  EXPECT_TRUE(timerFired);
}

TEST_F(AppleEventBridgeTest, TargetsAreProcessesOfTheMac) {
  FakeProcess fake(mac(), "Fake", "com.example.fake", "/Applications/Fake App.app");
  // A second process is running so that a target resolved to the wrong one would be noticed, both
  // by the count for fake and by the final check on other.
  FakeProcess other(mac(), "Other", "com.example.other", "/Applications/Other.app");
  auto pidDescriptor = Descriptor::descriptorWithProcessIdentifier(fake.pid);
  struct Case {
    const char* label;
    ASTargetType type;
    ASValue data;
    bool reachesFake;
  };
  // The blank in "Fake App.app" matters: the file URL is made from a plain path, while the
  // descriptor holds it as %20, and both must lead to the same bundle. The cases that should not
  // reach the process include unknown targets, data of the wrong kind and a type of 0, all of
  // which must simply send nothing.
  std::vector<Case> cases = {
      {"by process identifier", kASTargetPID, std::int64_t{fake.pid}, true},
      {"by bundle identifier", kASTargetBundleID, "com.example.fake", true},
      {"by name", kASTargetName, "Fake", true},
      {"by bundle URL", kASTargetURL, NSURL::fileURLWithPath("/Applications/Fake App.app", true), true},
      {"by the URL of another bundle", kASTargetURL, NSURL::fileURLWithPath("/Applications/Other", true), false},
      {"by process identifier descriptor", kASTargetDescriptor, pidDescriptor, true},
      {"by bundle identifier descriptor", kASTargetDescriptor, Descriptor::descriptorWithBundleIdentifier("com.example.fake"), true},
      {"by application URL descriptor", kASTargetDescriptor,
       Descriptor::descriptorWithApplicationURL("file:///Applications/Fake%20App.app/"), true},
      {"application URL of another bundle", kASTargetDescriptor,
       Descriptor::descriptorWithApplicationURL("file:///Applications/Fake.app/"), false},
      {"unknown bundle identifier", kASTargetBundleID, "com.example.none", false},
      {"unknown name", kASTargetName, "None", false},
      {"no process with that identifier", kASTargetPID, std::int64_t{99999}, false},
      {"data of another kind", kASTargetBundleID, std::int64_t{1}, false},
      {"no target type", 0, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared for each case so that the count is 1 or 0 regardless of the cases before it.
    fake.events.clear();
    auto reference = ASReference::referenceWithAppData<ASReference>(appDataFor(c.type, c.data), AEMQuery::app());
    // The result is not looked at, because the default answer carries none; only the arrival of
    // the event counts.
    reference->getItem();
    EXPECT_EQ(fake.events.size(), c.reachesFake ? 1u : 0u);
  }
  EXPECT_TRUE(other.events.empty());
}

TEST_F(AppleEventBridgeTest, CommandsSendTheirParametersAndLeaveOutAMissingDirectParameter) {
  FakeProcess fake(mac());
  auto appData = appDataFor(kASTargetPID, std::int64_t{fake.pid});
  auto parent = ASReference::referenceWithAppData<ASReference>(appData, AEMQuery::app());
  auto command = ASCommand::commandWithAppData<ASCommand>(appData, fourCharCode("core"), fourCharCode("clos"),
                                                          kASNoDirectParameter, parent);
  // The same keyword is set twice on purpose. The later value replaces the earlier one, so "savo"
  // must arrive as "second".
  command->setParameter("first", fourCharCode("savo"));
  command->setParameter("second", fourCharCode("savo"));
  command->setParameter(3, fourCharCode("kfil"));
  command->send();
  ASSERT_EQ(fake.events.size(), 1u);
  const auto& event = *fake.events[0];
  EXPECT_EQ(event.eventID(), fourCharCode("clos"));
  // kASNoDirectParameter leaves the keyword out of the event altogether. That differs from passing
  // nullptr, which puts a null descriptor there, as the second command shows.
  EXPECT_FALSE(event.paramDescriptorForKeyword(keyDirectObject));
  EXPECT_EQ(event.paramDescriptorForKeyword(fourCharCode("savo"))->stringValue(), "second");
  EXPECT_EQ(event.paramDescriptorForKeyword(fourCharCode("kfil"))->int32Value(), 3);

  // Nothing as the direct parameter is sent as a null descriptor.
  ASCommand::commandWithAppData<ASCommand>(appData, fourCharCode("core"), fourCharCode("clos"), nullptr, parent)->send();
  ASSERT_EQ(fake.events.size(), 2u);
  auto direct = fake.events[1]->paramDescriptorForKeyword(keyDirectObject);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->descriptorType(), typeNull);
}

TEST_F(AppleEventBridgeTest, TheBaseRendererWritesCodesWhereItHasNoNames) {
  // No process with this bundle identifier is launched. Rendering works from the target data and
  // the query alone and sends nothing.
  auto appData = appDataFor(kASTargetBundleID, "com.example.fake");
  auto reference = ASReference::referenceWithAppData<ASReference>(
      appData, AEMQuery::app()->elements(fourCharCode("cwin"))->byName("a\"b")->property(fourCharCode("pnam")));
  // The quote inside the name must come out escaped so that the text remains a valid string
  // literal; the backslashes here are doubled once more for this literal.
  EXPECT_EQ(reference->description(),
            "ASApplication::applicationWithBundleID(\"com.example.fake\")->elements('cwin')->byName(\"a\\\"b\")->property('pnam')");
  // Without application data there is no target to write, so the text starts from the reference
  // class itself. The real number keeps its ".0" and so stays distinct from an integer.
  auto test = ASReference::referenceWithAppData<ASReference>(
      nullptr, AEMQuery::its()->property(fourCharCode("pidx"))->lessThan(2.0)->NOT());
  EXPECT_EQ(test->description(), "ASReference::its()->property('pidx')->lessThan(2.0)->NOT()");
}

TEST_F(AppleEventBridgeTest, IncomingEventsReachTheInstalledHandlers) {
  auto& manager = NSAppleEventManager::sharedAppleEventManager();
  std::vector<std::string> handled;
  manager.setEventHandler([&](const NSAppleEventDescriptorRef&, const NSAppleEventDescriptorRef&) { handled.push_back("oapp"); },
                          kCoreEventClass, kAEOpenApplication);
  // Installed only to be replaced by the next call for the same class and id. If both were kept,
  // "rapp-old" would appear in the list.
  manager.setEventHandler([&](const NSAppleEventDescriptorRef&, const NSAppleEventDescriptorRef&) { handled.push_back("rapp-old"); },
                          kCoreEventClass, kAEReopenApplication);
  manager.setEventHandler([&](const NSAppleEventDescriptorRef&, const NSAppleEventDescriptorRef& reply) {
    handled.push_back("rapp");
    // What a handler writes into the reply becomes the sender's result; the command sent further
    // down reads this true back.
    reply->setParamDescriptor(Descriptor::descriptorWithBoolean(true), keyDirectObject);
  }, kCoreEventClass, kAEReopenApplication);

  auto event = [](AEEventID id) { return Descriptor::appleEventWithEventClass(kCoreEventClass, id, nullptr); };
  manager.dispatchRawAppleEvent(event(kAEOpenApplication));
  EXPECT_EQ(handled, std::vector<std::string>{"oapp"});

  // Posted by the Mac: delivered through the run loop, not inside the call.
  auto pid = mac().processes().thisApplication()->pid;
  mac().service<sim::AppleEventTargets>().post(pid, event(kAEReopenApplication));
  // Still only "oapp": posting queues the event, and the handler runs once the loop does.
  EXPECT_EQ(handled.size(), 1u);
  runLoop().runReady();
  EXPECT_EQ(handled, (std::vector<std::string>{"oapp", "rapp"}));

  // Another process sending to this application gets the handler's reply; an event without a
  // handler is not handled.
  auto self = ASReference::referenceWithAppData<ASReference>(appDataFor(kASTargetCurrent, nullptr), AEMQuery::app());
  auto sent = ASCommand::commandWithAppData<ASCommand>(self->appData(), kCoreEventClass, kAEReopenApplication,
                                                       kASNoDirectParameter, self);
  // This send runs the reopen handler a second time and brings the list to three entries.
  auto answer = sent->send();
  ASSERT_TRUE(answer.boolean());
  EXPECT_TRUE(*answer.boolean());
  // With no handler for the id, the reply carries an error number, so a sender can tell this from
  // a handler that left the reply empty.
  auto unhandled = manager.dispatchRawAppleEvent(event(fourCharCode("quit")));
  EXPECT_EQ(unhandled->paramDescriptorForKeyword(keyErrorNumber)->int32Value(), errAEEventNotHandled);

  manager.removeEventHandler(kCoreEventClass, kAEOpenApplication);
  manager.dispatchRawAppleEvent(event(kAEOpenApplication));
  // Three entries were there before: "oapp", then "rapp" from the posted event and from the
  // command. With the handler removed, the last dispatch must not add a fourth.
  EXPECT_EQ(handled.size(), 3u);
}

// The selector form holds the handler weakly and hands it the event.
TEST_F(AppleEventBridgeTest, SelectorHandlersGetTheEventAndAreNotRetained) {
  struct Delegate : NSObject {
    Delegate() {
      // The selector is looked up by this name, so it must match the string given to
      // setEventHandler, colon included. Capturing this and not a shared pointer avoids a cycle
      // that would keep the object alive.
      exposeSelector("handleReopen:", [this](const id& object) {
        events.push_back(std::dynamic_pointer_cast<NSAppleEventDescriptor>(object));
      });
    }
    std::vector<NSAppleEventDescriptorRef> events;
  };
  auto delegate = std::make_shared<Delegate>();
  auto& manager = NSAppleEventManager::sharedAppleEventManager();
  manager.setEventHandler(delegate, "handleReopen:", kCoreEventClass, kAEReopenApplication);
  auto event = Descriptor::appleEventWithEventClass(kCoreEventClass, kAEReopenApplication, nullptr);
  manager.dispatchRawAppleEvent(event);
  ASSERT_EQ(delegate->events.size(), 1u);
  // Comparing the pointers checks that the handler gets the very event that was dispatched, not an
  // equal copy.
  EXPECT_EQ(delegate->events[0], event);

  std::weak_ptr<Delegate> weak = delegate;
  // The test holds the only strong reference. If the manager kept one too, the weak pointer would
  // not expire here.
  delegate.reset();
  EXPECT_TRUE(weak.expired());
  manager.dispatchRawAppleEvent(event);  // nothing to call, nothing breaks
}

TEST_F(AppleEventBridgeTest, EachLaunchHasItsOwnHandlerTable) {
  int calls = 0;
  NSAppleEventManager::sharedAppleEventManager().setEventHandler(
      [&](const NSAppleEventDescriptorRef&, const NSAppleEventDescriptorRef&) { ++calls; }, kCoreEventClass,
      kAEReopenApplication);
  // The handler installed above belongs to the launch that ends here.
  relaunchApplication();
  auto event = Descriptor::appleEventWithEventClass(kCoreEventClass, kAEReopenApplication, nullptr);
  // The manager is asked for again after the relaunch. The old handler must stay silent, and the
  // reply must report the event as not handled, just as if none had ever been installed.
  auto reply = NSAppleEventManager::sharedAppleEventManager().dispatchRawAppleEvent(event);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(reply->paramDescriptorForKeyword(keyErrorNumber)->int32Value(), errAEEventNotHandled);
}

}  // namespace
