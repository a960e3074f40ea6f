/*
 * Answers Apple events sent to the simulated Safari from the windows of its model. The registered
 * handler passes each event to reply(), which records the request as text with describe() and uses
 * that same text to look for a canned answer. Without one, evaluate() has an Evaluator resolve the
 * object specifier, outermost container first, into a Node and pack that Node back into a
 * descriptor. Failures travel as error numbers in a Result or Answer and end up in the reply's
 * error parameter.
 */
#include "platform/sim/safari/SafariScriptingAnswers.h"

#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"

namespace sim {

namespace {

using Descriptor = NSAppleEventDescriptor;

// cMissingValue is never matched in a request; it only goes out, as the URL of a tab that has
// none.
constexpr DescType cWindow = fourCharCode("cwin");
constexpr DescType cTab = fourCharCode("bTab");
constexpr DescType pName = fourCharCode("pnam");
constexpr DescType pURL = fourCharCode("pURL");
constexpr DescType cMissingValue = fourCharCode("msng");

// One evaluated object: the application, a window or tab (by position in the snapshot), a
// property's value, or a list of these.
struct Node {
  enum class Kind { application, window, tab, value, list } kind = Kind::application;
  // Both positions count from 0; a tab node needs both, a window node only the first.
  std::size_t window = 0;
  std::size_t tab = 0;
  NSAppleEventDescriptorRef value;
  std::vector<Node> items;
};

struct Result {
  Node node;
  int error = 0;
};

Result failure(int error) { return {{}, error}; }

class Evaluator {
 public:
  explicit Evaluator(const std::vector<SafariWindow>& windows) : windows_(windows) {}

  // Recurses to the null descriptor, which stands for the application, then applies one step at
  // each return. Name of tab 2 of window 1 passes through the application, window 0 and tab 1 of
  // window 0 to the title. An error in a container ends the whole chain.
  Result resolve(const Descriptor& specifier) const {
    if (specifier.descriptorType() == typeNull) return {};
    if (specifier.descriptorType() != typeObjectSpecifier) return failure(errAENoSuchObject);
    auto from = specifier.descriptorForKeyword(keyAEContainer);
    auto want = specifier.descriptorForKeyword(keyAEDesiredClass);
    auto form = specifier.descriptorForKeyword(keyAEKeyForm);
    auto seld = specifier.descriptorForKeyword(keyAEKeyData);
    if (!from || !want || !form || !seld) return failure(errAENoSuchObject);
    auto container = resolve(*from);
    if (container.error) return container;
    return apply(container.node, want->typeCodeValue(), form->enumCodeValue(), *seld);
  }

  NSAppleEventDescriptorRef pack(const Node& node) const {
    switch (node.kind) {
      case Node::Kind::application: return Descriptor::nullDescriptor();
      case Node::Kind::window: return windowSpecifier(node.window);
      case Node::Kind::tab: {
        auto specifier = Descriptor::recordDescriptor(typeObjectSpecifier);
        specifier->setDescriptor(Descriptor::descriptorWithTypeCode(cTab), keyAEDesiredClass);
        specifier->setDescriptor(windowSpecifier(node.window), keyAEContainer);
        specifier->setDescriptor(Descriptor::descriptorWithEnumCode(formAbsolutePosition),
                                 keyAEKeyForm);
        specifier->setDescriptor(
            Descriptor::descriptorWithInt32(static_cast<std::int32_t>(node.tab + 1)),
            keyAEKeyData);
        return specifier;
      }
      case Node::Kind::value: return node.value;
      case Node::Kind::list: {
        auto list = Descriptor::listDescriptor();
        // Index 0 appends, so the packed list keeps the order of the items; nested lists are
        // packed by recursion.
        for (const auto& item : node.items) list->insertDescriptor(pack(item), 0);
        return list;
      }
    }
    return nullptr;
  }

 private:
  // Names the window by id and not by position, so the specifier still means the same window after
  // a reordering.
  NSAppleEventDescriptorRef windowSpecifier(std::size_t window) const {
    auto specifier = Descriptor::recordDescriptor(typeObjectSpecifier);
    specifier->setDescriptor(Descriptor::descriptorWithTypeCode(cWindow), keyAEDesiredClass);
    specifier->setDescriptor(Descriptor::nullDescriptor(), keyAEContainer);
    specifier->setDescriptor(Descriptor::descriptorWithEnumCode(formUniqueID), keyAEKeyForm);
    specifier->setDescriptor(Descriptor::descriptorWithInt32(windows_[window].id), keyAEKeyData);
    return specifier;
  }

  // The elements of one container chosen by `form` and `seld`: every one as a list, one by
  // index (negative from the end) or by id.
  template <class MakeNode>
  Result choose(std::size_t count, DescType form, const Descriptor& seld,
                const std::function<bool(std::size_t, std::int64_t)>& hasID,
                MakeNode&& make) const {
    // Of the ordinals only "every" is evaluated; with no elements it gives an empty list, not an
    // error.
    if (form == formAbsolutePosition && seld.descriptorType() == typeAbsoluteOrdinal) {
      if (seld.typeCodeValue() != kAEAll) return failure(errAENoSuchObject);
      Node list{Node::Kind::list};
      for (std::size_t i = 0; i < count; ++i) list.items.push_back(make(i));
      return {list};
    }
    if (form == formAbsolutePosition &&
        (seld.descriptorType() == typeSInt32 || seld.descriptorType() == typeSInt64)) {
      auto index = seld.int64Value();
      auto signedCount = static_cast<std::int64_t>(count);
      // Negative indexes count from the end: with 3 elements, -1 becomes 3 and -3 becomes 1, while
      // 0 and -4 (which becomes 0) are rejected.
      if (index < 0) index += signedCount + 1;
      if (index < 1 || index > signedCount) return failure(errAEIllegalIndex);
      return {make(static_cast<std::size_t>(index - 1))};
    }
    // An empty hasID means that these elements cannot be chosen by id, as is the case for tabs.
    if (form == formUniqueID && hasID) {
      for (std::size_t i = 0; i < count; ++i)
        if (hasID(i, seld.int64Value())) return {make(i)};
      return failure(errAENoSuchObject);
    }
    return failure(errAENoSuchObject);
  }

  // A list container applies the step to each item, so lists nest as the request does: windows
  // with 2 and 1 tabs give names shaped {{a, b}, {c}}. The first failing item fails the whole
  // request, so tab 2 of every window is an error for those windows.
  Result apply(const Node& container, DescType want, DescType form, const Descriptor& seld) const {
    if (container.kind == Node::Kind::list) {
      Node list{Node::Kind::list};
      for (const auto& item : container.items) {
        auto result = apply(item, want, form, seld);
        if (result.error) return result;
        list.items.push_back(std::move(result.node));
      }
      return {list};
    }
    // Tested before the class, because the key data alone selects a property and `want` plays no
    // part.
    if (form == formPropertyID) return property(container, seld.typeCodeValue());
    if (want == cWindow && container.kind == Node::Kind::application) {
      return choose(
          windows_.size(), form, seld,
          [this](std::size_t i, std::int64_t id) { return windows_[i].id == id; },
          [](std::size_t i) { return Node{Node::Kind::window, i}; });
    }
    if (want == cTab && container.kind == Node::Kind::window) {
      auto window = container.window;
      return choose(windows_[window].tabs.size(), form, seld, nullptr,
                    [window](std::size_t i) { return Node{Node::Kind::tab, window, i}; });
    }
    return failure(errAENoSuchObject);
  }

  // Only tabs have properties here; asking a window or the application for its name gives
  // errAENoSuchObject.
  Result property(const Node& object, DescType code) const {
    if (object.kind != Node::Kind::tab) return failure(errAENoSuchObject);
    const auto& tab = windows_[object.window].tabs[object.tab];
    Node value{Node::Kind::value};
    if (code == pName) {
      value.value = Descriptor::descriptorWithString(tab.title);
    } else if (code == pURL) {
      value.value = tab.url ? Descriptor::descriptorWithString(*tab.url)
                            : Descriptor::descriptorWithTypeCode(cMissingValue);
    } else {
      return failure(errAENoSuchObject);
    }
    return {value};
  }

  // Nodes store positions in this list, so it must neither change nor go away between resolve()
  // and pack().
  const std::vector<SafariWindow>& windows_;
};

std::string className(DescType code) {
  if (code == cWindow) return "window";
  if (code == cTab) return "tab";
  // The literal is split because the "c" of "class" would otherwise be read as another digit of
  // the hex escape.
  return "\xC2\xAB" "class " + stringFromFourCharCode(code) + "\xC2\xBB";
}

// Has words for ordinals that choose() rejects, since failing requests are recorded as text too.
std::string ordinalName(FourCharCode ordinal) {
  switch (ordinal) {
    case kAEAll: return "every";
    case kAEFirst: return "first";
    case kAEMiddle: return "middle";
    case kAELast: return "last";
    case kAEAny: return "some";
    default: return "\xC2\xAB" "ordinal " + stringFromFourCharCode(ordinal) + "\xC2\xBB";
  }
}

std::string valueText(const Descriptor& value) {
  if (auto text = value.stringValue()) return "\"" + *text + "\"";
  if (value.descriptorType() == typeSInt32 || value.descriptorType() == typeSInt64)
    return std::to_string(value.int64Value());
  return value.description();
}

}  // namespace

// The handler captures `this`, so it tests the weak pointer before touching a member: once
// lifetime_ has gone with this object, it returns a default answer.
SafariScriptingAnswers::SafariScriptingAnswers(Mac& mac, Safari& safari) : safari_(safari) {
  std::weak_ptr<int> alive = lifetime_;
  mac.service<AppleEventTargets>().setHandler(
      safari.pid(), [this, alive](const NSAppleEventDescriptorRef& event) {
        AppleEventAnswer answer;
        if (alive.expired()) return answer;
        ++safari_.appleEventCount;
        // An answer that hangs is still counted and recorded, since reply() runs in this mode too.
        answer.hangs = safari_.scripting == SafariScripting::timeout;
        answer.duration = answerDelay;
        answer.reply = reply(event);
        return answer;
      });
}

// The key must equal describe()'s text exactly. A later setAnswer() or setError() for the same
// request replaces the earlier entry.
void SafariScriptingAnswers::setAnswer(const std::string& request, NSAppleEventDescriptorRef result) {
  answers_[request] = {std::move(result), 0};
}

void SafariScriptingAnswers::setError(const std::string& request, int errorNumber) {
  answers_[request] = {nullptr, errorNumber};
}

NSAppleEventDescriptorRef SafariScriptingAnswers::reply(const NSAppleEventDescriptorRef& event) {
  auto reply = Descriptor::recordDescriptor();
  auto fail = [&](int error) {
    reply->setParamDescriptor(Descriptor::descriptorWithInt32(error), keyErrorNumber);
    return reply;
  };
  auto direct = event->paramDescriptorForKeyword(keyDirectObject);
  bool isGet = event->eventClass() == kAECoreSuite && event->eventID() == kAEGetData;
  // Recorded before the checks below, so refused events are listed too. A get event without a
  // direct object is recorded by its codes.
  requests_.push_back(isGet && direct ? describe(*direct)
                                      : "\xC2\xAB" "event " + stringFromFourCharCode(event->eventClass()) +
                                            stringFromFourCharCode(event->eventID()) + "\xC2\xBB");
  // Dropping the older half at once keeps the trimming cheap per event.
  if (requests_.size() >= 2 * keptRequests) {
    // At 2000 entries the oldest 1000 go; the newest stays last, which the lookup by
    // requests_.back() relies on.
    requests_.erase(requests_.begin(), requests_.end() - static_cast<std::ptrdiff_t>(keptRequests));
  }
  // Takes precedence over canned answers: a model set to fail does so even for a request that has
  // one.
  if (safari_.scripting == SafariScripting::fail) return fail(errAEEventFailed);
  if (!isGet) return fail(errAEEventNotHandled);
  if (!direct) return fail(errAENoSuchObject);
  Answer answer;
  if (auto canned = answers_.find(requests_.back()); canned != answers_.end()) {
    answer = canned->second;
  } else {
    answer = evaluate(*direct);
  }
  if (answer.error) return fail(answer.error);
  // A null result without an error gives a reply that has neither a direct object nor an error
  // number.
  if (answer.result) reply->setParamDescriptor(answer.result, keyDirectObject);
  return reply;
}

SafariScriptingAnswers::Answer SafariScriptingAnswers::evaluate(const NSAppleEventDescriptor& specifier) const {
  Evaluator evaluator(safari_.windows());
  auto result = evaluator.resolve(specifier);
  if (result.error) return {nullptr, result.error};
  return {evaluator.pack(result.node), 0};
}

// Writes the innermost step first and recurses outwards through the containers: "name", then
// "every tab", then "window id 103", joined by "of". The application at the end is left out unless
// it is the whole request. An incomplete specifier falls back to the descriptor's own description.
std::string SafariScriptingAnswers::describe(const NSAppleEventDescriptor& specifier) {
  if (specifier.descriptorType() == typeNull) return "application";
  if (specifier.descriptorType() != typeObjectSpecifier) return specifier.description();
  auto from = specifier.descriptorForKeyword(keyAEContainer);
  auto want = specifier.descriptorForKeyword(keyAEDesiredClass);
  auto form = specifier.descriptorForKeyword(keyAEKeyForm);
  auto seld = specifier.descriptorForKeyword(keyAEKeyData);
  if (!from || !want || !form || !seld) return specifier.description();
  std::string step;
  switch (form->enumCodeValue()) {
    case formPropertyID: {
      auto code = seld->typeCodeValue();
      step = code == pName  ? "name"
             : code == pURL ? "URL"
                            : "\xC2\xAB" "property " + stringFromFourCharCode(code) + "\xC2\xBB";
      break;
    }
    case formAbsolutePosition:
      if (seld->descriptorType() == typeAbsoluteOrdinal) {
        step = ordinalName(seld->typeCodeValue()) + " " + className(want->typeCodeValue());
      } else {
        step = className(want->typeCodeValue()) + " " + valueText(*seld);
      }
      break;
    case formUniqueID: step = className(want->typeCodeValue()) + " id " + valueText(*seld); break;
    case formName: step = className(want->typeCodeValue()) + " " + valueText(*seld); break;
    default: step = className(want->typeCodeValue()) + " " + seld->description();
  }
  if (from->descriptorType() == typeNull) return step;
  return step + " of " + describe(*from);
}

}  // namespace sim
