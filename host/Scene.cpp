/*
 * Turns the JSON text of a scene into a checked `Scene`, or into one error that names the file and
 * the field. Control runs from `readScene` through `parseScene` to `parseBounded`, which builds
 * the JSON tree, and then to `SceneReader`, which converts it and finally plays the timeline
 * through. Helpers report a problem by throwing `Failure`, which `parseScene` turns into a
 * `SceneError`. Browsers must be read before the frontmost application and the timeline, because
 * both are checked against them. Control names are checked separately, on a finished scene.
 */
#include "host/Scene.h"

#include <nettle/base64.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/foundation/NSISO8601DateFormatter.h"
#include "platform/sim/safari/SafariLayout.h"

namespace host {

namespace {

using json = nlohmann::json;

// The reader stops at the first problem; it is reported with the field it was found in.
struct Failure {
  // A path such as "browsers[0].windows[1].frame". It is empty when the root itself is at fault,
  // which `parseScene` shows as "(scene)".
  std::string field;
  std::string message;
};

// Being noreturn, it lets a function such as `scripting` end in a call to it without a return
// value. Callers need a handler for `Failure` above them.
[[noreturn]] void fail(std::string field, std::string message) {
  throw Failure{std::move(field), std::move(message)};
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every field name an object of a scene may have, whichever object it is.
bool isFieldName(const std::string& name) {
  // A field added to any reader below belongs here too. Otherwise, when a required field is
  // missing beside it, the message would call the new field unknown.
  static const std::set<std::string, std::less<>> names = {
      "accessibilityTrusted", "at", "browsers", "bundleIdentifier", "button", "by", "clock", "color",
      "control", "defaults", "do", "favorites", "favoritesBar", "file", "frame", "frontmost",
      "fullScreen", "help", "icon", "index", "key", "label", "languages", "letter", "mac", "name", "os",
      "pinned", "point", "running", "safari10", "safari11", "safariLocalizations", "screens",
      "scripting", "scrollAreas", "selected", "size", "stores", "tab", "tabBar", "tabs", "timeline",
      "title", "to", "until", "url", "value", "version", "window", "windows"};
  return names.count(name) > 0;
}

// Why a file cannot be opened, in the words a reader expects; `openError` is errno as the failed
// open left it.
std::string unreadable(const std::filesystem::path& file, int openError) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (status.type() == std::filesystem::file_type::directory) return "is a folder";
  // The errno of the open comes first, then the error of the status call; with neither, the
  // message falls back to a plain input/output error.
  const int reason = openError ? openError : error.value();
  if (reason == EACCES || reason == EPERM) return "permission denied";
  std::string message = std::generic_category().message(reason ? reason : EIO);
  // Lower case, because the callers put this text in parentheses after "cannot be read".
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  return message;
}

// What a value is, for a message that says what it got: short JSON text.
std::string got(const json& value) {
  // Compact, on one line. The replace handler matters for texts with invalid UTF-8, on which dump
  // would otherwise throw in the middle of reporting another problem.
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  // A text of 41 bytes becomes 37 bytes and three dots, so the result is never longer than 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// One JSON object whose fields are taken one by one; what is left over is unknown.
class Fields {
 public:
  // Keeps a reference, so the JSON value must outlive this object. A value that is no object fails
  // here, before a field is looked up.
  Fields(const json& value, std::string path) : value_(value), path_(std::move(path)) {
    if (!value.is_object()) fail(path_, std::string("must be an object, not ") + value.type_name());
  }

  // Marks the key as taken even when it is absent. A null pointer means absent; a JSON null is
  // present and comes back as a value, which the type helpers then refuse.
  const json* get(const std::string& key) {
    used_.insert(key);
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
  }
  const json& require(const std::string& key) {
    const json* value = get(key);
    // With "tilte" in place of "title" the message reads: is missing, and "tilte" is not a known
    // field.
    if (!value) fail(path(key), "is missing" + unknownBeside());
    return *value;
  }
  // Unlike `get`, this does not mark the field as taken, so asking cannot hide an unknown field
  // from `finish`.
  bool has(const std::string& key) const { return value_.contains(key); }
  // At the root the path is empty, so "mac" stays "mac"; one level down, "os" becomes "mac.os".
  std::string path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  const std::string& path() const { return path_; }

  // Every field not taken is one this reader does not know.
  void finish() const {
    // Call this after the last `get`: a field not asked for by then is refused. That is also how a
    // field that is valid elsewhere, such as "index" on a closeTab action, is caught. Members are
    // visited in key order, so the first unknown name in that order is reported.
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (!used_.count(it.key())) fail(path(it.key()), "is not a known field");
    }
  }

 private:
  // A field that is missing is most often misspelt: name the ones beside it that no object of a
  // scene has, so "tilte" is seen for what it is.
  std::string unknownBeside() const {
    std::string names;
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      // Names already asked for are known here, and names used by other objects of a scene are no
      // misspellings, so neither is listed.
      if (used_.count(it.key()) || isFieldName(it.key())) continue;
      names += (names.empty() ? "" : ", ") + inQuotes(it.key());
    }
    if (names.empty()) return "";
    return ", and " + names + (names.find(',') == std::string::npos ? " is not a known field" : " are not known fields");
  }

  const json& value_;
  std::string path_;
  std::set<std::string> used_;
};

std::string element(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Hands the same value back, but the callers in this reader use it as a check before they index
// into the array.
const json& arrayAt(const json& value, const std::string& path) {
  if (!value.is_array()) fail(path, std::string("must be an array, not ") + value.type_name());
  return value;
}

// Whole numbers pass too and are converted, so 100 and 100.0 give the same result.
double number(const json& value, const std::string& path) {
  if (!value.is_number()) fail(path, std::string("must be a number, not ") + value.type_name());
  return value.get<double>();
}

// A time on the simulated clock: 0 up to the largest a run may last.
double seconds(const json& value, const std::string& path) {
  double n = number(value, path);
  if (n < 0) fail(path, "must not be negative");
  // Written as a negated comparison, so a value that compares with nothing, as NaN does, would be
  // refused as well.
  if (!(n <= kLongestRun)) fail(path, "must be at most " + std::to_string(static_cast<long>(kLongestRun)) +
                                          " seconds (one day), not " + got(value));
  return n;
}

std::size_t count(const json& value, const std::string& path) {
  // The parser stores whole numbers without a sign as unsigned, so the signed case is checked for
  // values below 0. Both -1 and 2.0 are refused, the latter because it is stored as a
  // floating-point number.
  if (!value.is_number_integer() || (value.is_number_integer() && !value.is_number_unsigned() &&
                                     value.get<std::int64_t>() < 0)) {
    fail(path, "must be a whole number of 0 or more, not " + got(value));
  }
  return value.get<std::size_t>();
}

bool boolean(const json& value, const std::string& path) {
  if (!value.is_boolean()) fail(path, std::string("must be true or false, not ") + value.type_name());
  return value.get<bool>();
}

// An empty text passes; fields that need content go through `nonEmptyText`.
std::string text(const json& value, const std::string& path) {
  if (!value.is_string()) fail(path, std::string("must be a text, not ") + value.type_name());
  return value.get<std::string>();
}

std::string nonEmptyText(const json& value, const std::string& path) {
  std::string result = text(value, path);
  if (result.empty()) fail(path, "must not be empty");
  return result;
}

std::vector<double> numbers(const json& value, const std::string& path, std::size_t size,
                            const char* shape) {
  // The length must match exactly, and a wrong one is reported for the whole array using `shape`.
  // A wrong element is reported under its own index, such as "frame[2]".
  if (!value.is_array() || value.size() != size) fail(path, std::string("must be ") + shape);
  std::vector<double> result;
  for (std::size_t i = 0; i < size; ++i) result.push_back(number(value[i], element(path, i)));
  return result;
}

CGRect rect(const json& value, const std::string& path) {
  auto n = numbers(value, path, 4, "[x, y, width, height]");
  // The origin may be negative and a size of zero passes; just negative extents are refused.
  if (n[2] < 0 || n[3] < 0) fail(path, "must not have a negative width or height");
  return CGRectMake(n[0], n[1], n[2], n[3]);
}

CGPoint point(const json& value, const std::string& path) {
  auto n = numbers(value, path, 2, "[x, y]");
  return CGPoint{n[0], n[1]};
}

CGSize size(const json& value, const std::string& path) {
  auto n = numbers(value, path, 2, "[width, height]");
  if (n[0] < 0 || n[1] < 0) fail(path, "must not be negative");
  return CGSize{n[0], n[1]};
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  // nettle skips white space (line breaks included) and checks the padding.
  base64_decode_ctx context;
  base64_decode_init(&context);
  // An upper bound: white space and padding count in the text length but yield no bytes, so the
  // buffer is cut to the decoded length at the end.
  std::vector<std::uint8_t> bytes(BASE64_DECODE_LENGTH(text.size()));
  std::size_t length = bytes.size();
  // The final call is needed as well: it refuses text that stops in the middle of a group, which
  // the update alone accepts.
  if (!base64_decode_update(&context, &length, bytes.data(), text.size(), text.data()) ||
      !base64_decode_final(&context)) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// A user default keeps its property-list type: integers, reals, Booleans, texts, arrays,
// dictionaries, and the two objects {"date": ISO 8601} and {"data": base64}.
PropertyList propertyList(const json& value, const std::string& path) {
  // The JSON type decides the property-list type, so 1 becomes an integer and 1.0 a real. The
  // function calls itself for arrays and objects, and `parseBounded` has already limited how deep
  // that can go.
  switch (value.type()) {
    case json::value_t::boolean:
      return PropertyList(value.get<bool>());
    case json::value_t::number_integer:
      return PropertyList(static_cast<long long>(value.get<std::int64_t>()));
    case json::value_t::number_unsigned:
      // The largest integer kept is 9223372036854775807. One more still fits the parser's unsigned
      // type but not the signed one used here, so it is refused instead of changing its value.
      if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        fail(path, "is too large for an integer");
      }
      return PropertyList(static_cast<long long>(value.get<std::int64_t>()));
    case json::value_t::number_float:
      return PropertyList(value.get<double>());
    case json::value_t::string:
      return PropertyList(value.get<std::string>());
    case json::value_t::array: {
      PropertyList::Array array;
      for (std::size_t i = 0; i < value.size(); ++i) array.push_back(propertyList(value[i], element(path, i)));
      return PropertyList(std::move(array));
    }
    case json::value_t::object: {
      // The object counts as a date only if "date" is its sole member; with a second member beside
      // it, it is read as an ordinary dictionary. The same holds for "data".
      if (value.size() == 1 && value.contains("date")) {
        const auto& date = value["date"];
        // A date that is not a text takes the same way out as one that cannot be parsed, so both
        // get the one message.
        auto parsed = date.is_string() ? NSISO8601DateFormatter().dateFromString(date.get<std::string>())
                                       : std::nullopt;
        if (!parsed) fail(path + ".date", "must be an ISO 8601 date such as \"2026-12-01T10:00:00Z\"");
        return PropertyList(*parsed);
      }
      if (value.size() == 1 && value.contains("data")) {
        const auto& data = value["data"];
        auto bytes = data.is_string() ? base64(data.get<std::string>()) : std::nullopt;
        if (!bytes) fail(path + ".data", "must be base64 text");
        return PropertyList(NSData(std::move(*bytes)));
      }
      PropertyList::Dictionary dictionary;
      for (auto it = value.begin(); it != value.end(); ++it) {
        dictionary.emplace(it.key(), propertyList(it.value(), path + "." + it.key()));
      }
      return PropertyList(std::move(dictionary));
    }
    default:
      // In parsed JSON this is null. A null is therefore refused at any depth of a default, while
      // `setDefault` handles a null at the top before calling this.
      fail(path, std::string("cannot be a user default: ") + value.type_name());
  }
}

sim::SafariScripting scripting(const json& value, const std::string& path) {
  std::string name = text(value, path);
  if (name == "ok") return sim::SafariScripting::ok;
  if (name == "fail") return sim::SafariScripting::fail;
  if (name == "timeout") return sim::SafariScripting::timeout;
  fail(path, "must be \"ok\", \"fail\" or \"timeout\", not " + inQuotes(name));
}

// A key as `key` takes it: modifiers joined by "+", then one printable character or a key's name.
bool isKey(std::string_view key) {
  static const std::set<std::string, std::less<>> modifiers = {"cmd", "shift", "option", "control"};
  static const std::set<std::string, std::less<>> named = {
      "return", "tab",  "space", "delete", "escape", "left", "right", "up",  "down", "home",
      "end",    "pageUp", "pageDown", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
  // Remembers the modifiers seen, so "cmd+cmd+t" is refused. The views point into the caller's
  // text, which stays in place during the call.
  std::set<std::string_view> used;
  // The last "+" separates modifiers from the key, so "cmd++" is Command with "+".
  while (key.size() > 1) {
    const auto plus = key.find('+');
    // A "+" in front separates nothing, so "+a" leaves the loop with two characters, matches no
    // named key and is refused.
    if (plus == std::string_view::npos || plus == 0) break;
    const auto modifier = key.substr(0, plus);
    if (!modifiers.count(modifier) || !used.insert(modifier).second) return false;
    // "cmd+shift+t" shrinks to "shift+t" and then to "t". "cmd+" shrinks to an empty text, which
    // is no key.
    key.remove_prefix(plus + 1);
  }
  // A single character must be visible ASCII. The space is excluded here and is written by its
  // name instead.
  if (key.size() == 1) return key[0] > ' ' && key[0] < 0x7f;
  return named.count(key) > 0;
}

bool isColor(const std::string& color) {
  // Four characters stand for "#rgb" and seven for "#rrggbb". The size test comes first, so an
  // empty text is refused before its first character is read.
  if ((color.size() != 4 && color.size() != 7) || color[0] != '#') return false;
  return std::all_of(color.begin() + 1, color.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Parses JSON with its nesting bounded, so no reader recursing over it can run out of stack, and
// with the field being read known, so a number too large for a double is reported where it is.
json parseBounded(const std::string& text) {
  struct Level {
    bool array = false;
    std::string key;  // the member being read; empty between members
    std::size_t index = 0;
  };
  // The containers open at this moment, outermost first. The callback keeps this in step with the
  // parser, because an exception for a bad number does not carry its field.
  std::vector<Level> levels;
  // The path up to `depth` levels: deep enough to name the field, short enough to read.
  auto where = [&](std::size_t depth = std::numeric_limits<std::size_t>::max()) {
    // For a bad number in the first browser's version, the levels are "browsers", index 0 and
    // "version", which join to "browsers[0].version".
    std::string path;
    for (const auto& level : levels) {
      // The parameter counts down the levels still allowed, so `where(3)` names at most the three
      // outermost ones.
      if (depth-- == 0) break;
      if (level.array) path += "[" + std::to_string(level.index) + "]";
      else if (level.key.empty()) break;
      else path += (path.empty() ? "" : ".") + level.key;
    }
    return path;
  };
  // Called when a value ends: in an array the next element is due, in an object the next key. At
  // the root there is no parent to update.
  auto done = [&] {
    if (levels.empty()) return;
    if (levels.back().array) ++levels.back().index;
    else levels.back().key.clear();
  };
  auto track = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // Checked before the push, so exactly `kDeepestNesting` open containers are accepted and
        // the next one fails. Throwing from the callback abandons the parse at once.
        if (levels.size() >= kDeepestNesting) {
          fail(where(3), "nests deeper than " + std::to_string(kDeepestNesting) + " arrays and objects");
        }
        levels.push_back({event == json::parse_event_t::array_start, {}, 0});
        break;
      case json::parse_event_t::key:
        levels.back().key = parsed.get<std::string>();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        levels.pop_back();
        // The container just closed was itself a value of its parent, so the parent moves on as
        // well. Without this, the index of an array of objects would stay at 0.
        done();
        break;
      case json::parse_event_t::value:
        done();
        break;
    }
    // Returning true keeps the parsed value in the tree; false would discard it.
    return true;
  };
  try {
    // Syntax errors are not handled here and reach the caller as `json::parse_error`.
    return json::parse(text, track);
  } catch (const json::out_of_range&) {
    // The only range the parser checks is a double's.
    fail(where(), "must be a number a double can hold");
  }
}

// Builds the `Scene` from the parsed tree, with one read method for each kind of object. Each
// takes the value and its path, so a failure can name the field. The file's path is kept because
// relative icon files are looked up from its folder.
class SceneReader {
 public:
  SceneReader(const std::filesystem::path& file) : file_(file) {}

  Scene read(const json& root) {
    Scene scene;
    scene.file = file_;
    Fields fields(root, "");
    if (const json* mac = fields.get("mac")) scene.mac = readMac(*mac, "mac");
    if (const json* defaults = fields.get("defaults")) {
      // The domain itself is always a dictionary, even when its one key is "date" or "data".
      if (!defaults->is_object()) fail("defaults", "must be an object");
      // The members are converted one by one instead of passing the whole object to
      // `propertyList`, which would take an object with the single member "date" for a date.
      for (auto it = defaults->begin(); it != defaults->end(); ++it) {
        scene.defaults.emplace(it.key(), propertyList(it.value(), "defaults." + it.key()));
      }
    }
    if (const json* browsers = fields.get("browsers")) {
      arrayAt(*browsers, "browsers");
      for (std::size_t i = 0; i < browsers->size(); ++i) {
        auto browser = readBrowser((*browsers)[i], element("browsers", i));
        // Compared before the browser is added. Browsers must be unique, since the timeline check
        // and the window table use the identifier as their key.
        if (scene.browser(browser.bundleIdentifier)) {
          fail(element("browsers", i) + ".bundleIdentifier", inQuotes(browser.bundleIdentifier) + " is given twice");
        }
        scene.browsers.push_back(std::move(browser));
      }
    }
    if (const json* frontmost = fields.get("frontmost")) {
      scene.frontmost = nonEmptyText(*frontmost, "frontmost");
      const SceneBrowser* browser = scene.browser(scene.frontmost);
      // A browser of the scene must be running to be in front. Finder is accepted without such a
      // test, because `buildMac` starts it for every scene.
      if (browser && !browser->running) fail("frontmost", inQuotes(scene.frontmost) + " is not running");
      if (!browser && scene.frontmost != kFinderBundleIdentifier) {
        fail("frontmost", inQuotes(scene.frontmost) + " is no browser of the scene");
      }
    } else {
      // Without the field, the first running browser in the scene's order is in front, or Finder
      // when none runs.
      auto running = std::find_if(scene.browsers.begin(), scene.browsers.end(),
                                  [](const SceneBrowser& b) { return b.running; });
      scene.frontmost = running != scene.browsers.end() ? running->bundleIdentifier : kFinderBundleIdentifier;
    }
    if (const json* until = fields.get("until")) scene.until = seconds(*until, "until");
    if (const json* timeline = fields.get("timeline")) {
      arrayAt(*timeline, "timeline");
      for (std::size_t i = 0; i < timeline->size(); ++i) {
        // The scene is passed along for its browsers: an action may name one, or leave it out and
        // get the first.
        scene.timeline.push_back(readAction(scene, (*timeline)[i], element("timeline", i)));
      }
      // A stable sort, so actions at the same time run in the order the file gives them. Each
      // keeps its original index in `field`, so messages still point to the right place in the
      // file.
      std::stable_sort(scene.timeline.begin(), scene.timeline.end(),
                       [](const SceneAction& a, const SceneAction& b) { return a.at < b.at; });
    }
    fields.finish();
    // Needs the sorted timeline, as it follows windows and tabs through time. Unknown fields of
    // the root are reported before this.
    checkTimeline(scene);
    return scene;
  }

 private:
  SceneMacFacts readMac(const json& value, const std::string& path) {
    SceneMacFacts facts;
    Fields fields(value, path);
    if (const json* os = fields.get("os")) facts.os = readOS(*os, fields.path("os"));
    if (const json* screens = fields.get("screens")) {
      arrayAt(*screens, fields.path("screens"));
      if (screens->empty()) fail(fields.path("screens"), "must hold at least one screen");
      // A given list stands alone: whatever the facts held by default is dropped, not extended.
      facts.screens.clear();
      for (std::size_t i = 0; i < screens->size(); ++i) {
        facts.screens.push_back(rect((*screens)[i], element(fields.path("screens"), i)));
      }
    }
    // Unlike the screens, the list of languages may be empty.
    if (const json* languages = fields.get("languages")) {
      arrayAt(*languages, fields.path("languages"));
      facts.languages.clear();
      for (std::size_t i = 0; i < languages->size(); ++i) {
        facts.languages.push_back(nonEmptyText((*languages)[i], element(fields.path("languages"), i)));
      }
    }
    if (const json* trusted = fields.get("accessibilityTrusted")) {
      facts.accessibilityTrusted = boolean(*trusted, fields.path("accessibilityTrusted"));
    }
    if (const json* localizations = fields.get("safariLocalizations")) {
      std::string base = fields.path("safariLocalizations");
      if (!localizations->is_object()) fail(base, "must be an object");
      // Given, they replace the English ones: a scene may leave Safari without them.
      facts.safariLocalizations.clear();
      for (auto it = localizations->begin(); it != localizations->end(); ++it) {
        std::string entryPath = base + "." + it.key();
        // The code is used as a folder name on the simulated disk, so a slash or a leading dot
        // would lead to another folder than the one meant.
        if (it.key().empty() || it.key().find('/') != std::string::npos || it.key().starts_with('.')) {
          fail(entryPath, "is no language code");
        }
        facts.safariLocalizations[it.key()] = readLocalization(it.value(), entryPath);
      }
    }
    if (const json* clock = fields.get("clock")) {
      auto date = NSISO8601DateFormatter().dateFromString(text(*clock, fields.path("clock")));
      if (!date) fail(fields.path("clock"), "must be an ISO 8601 date such as \"2026-01-05T09:00:00Z\"");
      facts.clock = date->timeIntervalSince1970();
    }
    fields.finish();
    return facts;
  }

  sim::OSVersion readOS(const json& value, const std::string& path) {
    std::string version = text(value, path);
    sim::OSVersion os;
    // A missing patch number stays 0: "10.13" gives 10, 13 and 0. "10" fills a single part and is
    // refused, as at least two are needed.
    long parts[3] = {0, 0, 0};
    std::size_t count = 0, i = 0;
    while (count < 3) {
      std::size_t start = i;
      while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i]))) ++i;
      // More than six digits in a row stop the reading, so `std::stol` gets numbers that fit a
      // long and does not throw.
      if (i == start || i - start > 6) break;
      parts[count++] = std::stol(version.substr(start, i - start));
      if (i == version.size() || version[i] != '.') break;
      ++i;
    }
    if (count < 2 || i != version.size()) fail(path, "must be a version such as \"10.13.6\", not " + inQuotes(version));
    os.major = parts[0];
    os.minor = parts[1];
    os.patch = parts[2];
    return os;
  }

  SceneLocalization readLocalization(const json& value, const std::string& path) {
    SceneLocalization localization;
    Fields fields(value, path);
    if (const json* tabBar = fields.get("tabBar")) {
      arrayAt(*tabBar, fields.path("tabBar"));
      for (std::size_t i = 0; i < tabBar->size(); ++i) {
        localization.tabBar.push_back(text((*tabBar)[i], element(fields.path("tabBar"), i)));
      }
    }
    // Left unset when absent, which makes `writeLocalizations` skip Localizable.strings for this
    // language.
    if (const json* favoritesBar = fields.get("favoritesBar")) {
      localization.favoritesBar = text(*favoritesBar, fields.path("favoritesBar"));
    }
    fields.finish();
    return localization;
  }

  SceneBrowser readBrowser(const json& value, const std::string& path) {
    SceneBrowser browser;
    Fields fields(value, path);
    browser.bundleIdentifier = text(fields.require("bundleIdentifier"), fields.path("bundleIdentifier"));
    if (!sim::isSafariBundleIdentifier(browser.bundleIdentifier)) {
      fail(fields.path("bundleIdentifier"), "must be \"com.apple.Safari\" or \"com.apple.SafariTechnologyPreview\", not " +
                                                inQuotes(browser.bundleIdentifier));
    }
    if (const json* version = fields.get("version")) browser.version = nonEmptyText(*version, fields.path("version"));
    if (const json* running = fields.get("running")) browser.running = boolean(*running, fields.path("running"));
    if (const json* stores = fields.get("stores")) {
      // The stores get a `Fields` of their own, so an unknown store is reported as
      // "browsers[0].stores." and its name, and not as a field of the browser.
      Fields storeFields(*stores, fields.path("stores"));
      if (const json* safari11 = storeFields.get("safari11")) {
        browser.safari11 = readStore(*safari11, storeFields.path("safari11"));
      }
      if (const json* safari10 = storeFields.get("safari10")) {
        if (browser.bundleIdentifier != sim::kSafariBundleIdentifier) {
          fail(storeFields.path("safari10"), "Safari Technology Preview has no Safari 10 store");
        }
        browser.safari10 = readStore(*safari10, storeFields.path("safari10"));
      }
      storeFields.finish();
    }
    // Windows are read for a browser that is not running too: a later launch action opens them.
    if (const json* windows = fields.get("windows")) {
      arrayAt(*windows, fields.path("windows"));
      for (std::size_t i = 0; i < windows->size(); ++i) {
        browser.windows.push_back(readWindow((*windows)[i], element(fields.path("windows"), i)));
      }
    }
    if (const json* areas = fields.get("scrollAreas")) {
      arrayAt(*areas, fields.path("scrollAreas"));
      for (std::size_t i = 0; i < areas->size(); ++i) {
        browser.scrollAreas.push_back(rect((*areas)[i], element(fields.path("scrollAreas"), i)));
      }
    }
    if (const json* answers = fields.get("scripting")) browser.scripting = scripting(*answers, fields.path("scripting"));
    fields.finish();
    return browser;
  }

  std::vector<SceneStoreEntry> readStore(const json& value, const std::string& path) {
    arrayAt(value, path);
    std::vector<SceneStoreEntry> entries;
    std::set<std::string> urls;
    for (std::size_t i = 0; i < value.size(); ++i) {
      Fields fields(value[i], element(path, i));
      SceneStoreEntry entry;
      entry.url = text(fields.require("url"), fields.path("url"));
      // Safari keeps one entry per page address.
      if (!urls.insert(entry.url).second) fail(fields.path("url"), inQuotes(entry.url) + " is in this store twice");
      entry.icon = readIcon(fields.require("icon"), fields.path("icon"));
      fields.finish();
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  SceneIcon readIcon(const json& value, const std::string& path) {
    SceneIcon icon;
    Fields fields(value, path);
    if (const json* file = fields.get("file")) {
      // Asked with `has` before either field is read, so the conflict is reported even when the
      // colour is itself malformed.
      if (fields.has("color") || fields.has("letter")) fail(path, "gives a file and a colour or letter");
      icon.file = nonEmptyText(*file, fields.path("file"));
      std::filesystem::path location = *icon.file;
      // Relative to the scene file's folder, not to the working directory, so a scene gives the
      // same result wherever the host is started.
      if (location.is_relative()) location = file_.parent_path() / location;
      // Cleared first, because opening a file does not reset errno on success and an old value
      // could pass for the reason of a failure.
      errno = 0;
      std::ifstream in(location, std::ios::binary);
      // Copied at once, as the file system calls below may change errno.
      const int openError = errno;
      std::error_code error;
      // Tested apart from the stream, since on some systems a folder opens without an error and
      // fails when it is read.
      if (std::filesystem::is_directory(location, error)) fail(fields.path("file"), location.string() + " is a folder");
      if (!in) fail(fields.path("file"), location.string() + " cannot be read (" + unreadable(location, openError) + ")");
      // An empty file gives an empty but present list of bytes, which differs from an icon that
      // names no file.
      icon.bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (const json* color = fields.get("color")) {
      icon.color = text(*color, fields.path("color"));
      if (!isColor(icon.color)) fail(fields.path("color"), "must be \"#rgb\" or \"#rrggbb\", not " + inQuotes(icon.color));
    }
    if (const json* letter = fields.get("letter")) icon.letter = text(*letter, fields.path("letter"));
    fields.finish();
    return icon;
  }

  sim::SafariWindowSpec readWindow(const json& value, const std::string& path) {
    sim::SafariWindowSpec window;
    Fields fields(value, path);
    // The frame is the one required field. A window without "tabs" keeps an empty list, which
    // `checkTimeline` counts as one tab.
    window.frame = rect(fields.require("frame"), fields.path("frame"));
    if (const json* fullScreen = fields.get("fullScreen")) window.fullScreen = boolean(*fullScreen, fields.path("fullScreen"));
    if (const json* favorites = fields.get("favorites")) {
      arrayAt(*favorites, fields.path("favorites"));
      for (std::size_t i = 0; i < favorites->size(); ++i) {
        Fields bookmark((*favorites)[i], element(fields.path("favorites"), i));
        sim::SafariBookmark entry;
        entry.title = text(bookmark.require("title"), bookmark.path("title"));
        if (const json* help = bookmark.get("help")) entry.help = text(*help, bookmark.path("help"));
        bookmark.finish();
        window.favorites.push_back(std::move(entry));
      }
    }
    if (const json* tabs = fields.get("tabs")) window.tabs = readTabs(*tabs, fields.path("tabs"));
    fields.finish();
    return window;
  }

  // Shared by the windows of a browser and the `openWindow` action, so both take the same tab
  // fields.
  std::vector<sim::SafariTabSpec> readTabs(const json& value, const std::string& path) {
    arrayAt(value, path);
    std::vector<sim::SafariTabSpec> tabs;
    for (std::size_t i = 0; i < value.size(); ++i) {
      Fields fields(value[i], element(path, i));
      sim::SafariTabSpec tab;
      tab.title = text(fields.require("title"), fields.path("title"));
      if (const json* url = fields.get("url")) tab.url = text(*url, fields.path("url"));
      if (const json* selected = fields.get("selected")) tab.selected = boolean(*selected, fields.path("selected"));
      if (const json* pinned = fields.get("pinned")) tab.pinned = boolean(*pinned, fields.path("pinned"));
      if (const json* label = fields.get("label")) tab.label = text(*label, fields.path("label"));
      fields.finish();
      tabs.push_back(std::move(tab));
    }
    return tabs;
  }

  SceneAction readAction(const Scene& scene, const json& value, const std::string& path) {
    static const std::map<std::string, ActionKind, std::less<>> kinds = {
        {"selectTab", ActionKind::selectTab},
        {"closeTab", ActionKind::closeTab},
        {"openTab", ActionKind::openTab},
        {"moveTab", ActionKind::moveTab},
        {"setTitle", ActionKind::setTitle},
        {"moveWindow", ActionKind::moveWindow},
        {"resizeWindow", ActionKind::resizeWindow},
        {"focusWindow", ActionKind::focusWindow},
        {"closeWindow", ActionKind::closeWindow},
        {"enterFullScreen", ActionKind::enterFullScreen},
        {"exitFullScreen", ActionKind::exitFullScreen},
        {"openWindow", ActionKind::openWindow},
        {"showPopover", ActionKind::showPopover},
        {"hidePopover", ActionKind::hidePopover},
        {"activate", ActionKind::activate},
        {"launch", ActionKind::launch},
        {"quit", ActionKind::quit},
        {"click", ActionKind::click},
        {"mouseDown", ActionKind::mouseDown},
        {"mouseUp", ActionKind::mouseUp},
        {"scroll", ActionKind::scroll},
        {"key", ActionKind::key},
        {"setDefault", ActionKind::setDefault},
        {"setScripting", ActionKind::setScripting},
        {"grantAccessibility", ActionKind::grantAccessibility},
        {"revokeAccessibility", ActionKind::revokeAccessibility},
        {"quitApplication", ActionKind::quitApplication},
        {"launchApplication", ActionKind::launchApplication},
        {"openApplication", ActionKind::openApplication},
        {"answerAlert", ActionKind::answerAlert},
        {"clickControl", ActionKind::clickControl},
        {"snapshot", ActionKind::snapshot},
    };
    SceneAction action;
    // Set first: the later timeline check and the check of control names use it to say which
    // action is at fault.
    action.field = path;
    Fields fields(value, path);
    action.at = seconds(fields.require("at"), fields.path("at"));
    std::string name = text(fields.require("do"), fields.path("do"));
    auto kind = kinds.find(name);
    if (kind == kinds.end()) fail(fields.path("do"), inQuotes(name) + " is no timeline action");
    action.kind = kind->second;

    // Fills in the browser and the window index for actions on a window. Whether that window is
    // open at the action's time cannot be known here and is left to `checkTimeline`.
    auto windowAction = [&] {
      if (const json* browser = fields.get("bundleIdentifier")) {
        action.browser = text(*browser, fields.path("bundleIdentifier"));
        if (!scene.browser(action.browser)) fail(fields.path("bundleIdentifier"), inQuotes(action.browser) + " is no browser of the scene");
      } else if (scene.browsers.empty()) {
        fail(fields.path("do"), inQuotes(name) + " needs a browser, and the scene has none");
      } else {
        action.browser = scene.browsers.front().bundleIdentifier;
      }
      action.window = count(fields.require("window"), fields.path("window"));
    };
    auto tab = [&] { action.tab = count(fields.require("tab"), fields.path("tab")); };
    // With `finder` true, Finder and the application itself are accepted beside the scene's
    // browsers. Launch and quit pass false, so they work on browsers alone.
    auto target = [&](bool finder) {
      action.bundleIdentifier = text(fields.require("bundleIdentifier"), fields.path("bundleIdentifier"));
      bool known = scene.browser(action.bundleIdentifier) ||
                   (finder && (action.bundleIdentifier == kFinderBundleIdentifier ||
                               action.bundleIdentifier == kApplicationBundleIdentifier));
      if (!known) fail(fields.path("bundleIdentifier"), inQuotes(action.bundleIdentifier) + " is no application of the scene");
    };
    auto mouse = [&] {
      action.point = point(fields.require("point"), fields.path("point"));
      if (const json* button = fields.get("button")) {
        std::string which = text(*button, fields.path("button"));
        if (which == "left") action.mouseButton = sim::MouseButton::left;
        else if (which == "right") action.mouseButton = sim::MouseButton::right;
        else fail(fields.path("button"), "must be \"left\" or \"right\", not " + inQuotes(which));
      }
    };

    // Each case takes just the fields its action uses, so the `finish` after the switch refuses
    // those that belong to other actions.
    switch (action.kind) {
      case ActionKind::selectTab:
      case ActionKind::closeTab:
        windowAction();
        tab();
        break;
      case ActionKind::openTab:
        windowAction();
        action.title = text(fields.require("title"), fields.path("title"));
        if (const json* url = fields.get("url")) action.url = text(*url, fields.path("url"));
        // No index stays unset, which is different from 0: 0 puts the tab first.
        if (const json* index = fields.get("index")) action.index = count(*index, fields.path("index"));
        break;
      case ActionKind::moveTab:
        windowAction();
        tab();
        action.to = count(fields.require("to"), fields.path("to"));
        break;
      case ActionKind::setTitle:
        windowAction();
        tab();
        action.title = text(fields.require("title"), fields.path("title"));
        if (const json* label = fields.get("label")) action.label = text(*label, fields.path("label"));
        break;
      case ActionKind::moveWindow: {
        windowAction();
        const json* by = fields.get("by");
        const json* to = fields.get("to");
        // True when both are given and when neither is, so exactly one passes. "by" is a distance
        // and "to" a new origin, and they are kept in separate members.
        if ((by != nullptr) == (to != nullptr)) fail(path, "moveWindow needs exactly one of \"by\" and \"to\"");
        if (by) action.by = point(*by, fields.path("by"));
        if (to) action.origin = point(*to, fields.path("to"));
        break;
      }
      case ActionKind::resizeWindow:
        windowAction();
        action.size = size(fields.require("size"), fields.path("size"));
        break;
      case ActionKind::focusWindow:
      case ActionKind::closeWindow:
      case ActionKind::enterFullScreen:
      case ActionKind::exitFullScreen:
      case ActionKind::hidePopover:
        windowAction();
        break;
      case ActionKind::openWindow: {
        // `windowAction` cannot be used here, because it requires a "window" index and this action
        // makes the window.
        if (const json* browser = fields.get("bundleIdentifier")) {
          action.browser = text(*browser, fields.path("bundleIdentifier"));
          if (!scene.browser(action.browser)) fail(fields.path("bundleIdentifier"), inQuotes(action.browser) + " is no browser of the scene");
        } else if (scene.browsers.empty()) {
          fail(fields.path("do"), "\"openWindow\" needs a browser, and the scene has none");
        } else {
          action.browser = scene.browsers.front().bundleIdentifier;
        }
        action.windowSpec.frame = rect(fields.require("frame"), fields.path("frame"));
        if (const json* tabs = fields.get("tabs")) action.windowSpec.tabs = readTabs(*tabs, fields.path("tabs"));
        break;
      }
      case ActionKind::showPopover: {
        windowAction();
        action.button = count(fields.require("button"), fields.path("button"));
        std::size_t buttons = sim::safariToolbarButtonTitles().size();
        // With n toolbar buttons the valid values are 0 to n - 1.
        if (action.button >= buttons) {
          fail(fields.path("button"), "the toolbar has " + std::to_string(buttons) + " buttons, counted from 0");
        }
        action.frame = rect(fields.require("frame"), fields.path("frame"));
        break;
      }
      case ActionKind::activate:
        target(true);
        break;
      case ActionKind::launch:
      case ActionKind::quit:
        target(false);
        break;
      case ActionKind::click:
      case ActionKind::mouseDown:
      case ActionKind::mouseUp:
        mouse();
        break;
      case ActionKind::scroll:
        action.point = point(fields.require("point"), fields.path("point"));
        break;
      case ActionKind::key:
        action.key = nonEmptyText(fields.require("key"), fields.path("key"));
        if (!isKey(action.key)) {
          fail(fields.path("key"), inQuotes(action.key) +
                                       " is no key: give one character such as \"t\", or one of return, tab, space, "
                                       "delete, escape, left, right, up, down, home, end, pageUp, pageDown, f1 to f12, "
                                       "each optionally after cmd+, shift+, option+ or control+");
        }
        break;
      case ActionKind::setDefault: {
        action.key = nonEmptyText(fields.require("key"), fields.path("key"));
        const json& value = fields.require("value");
        // A JSON null leaves the value unset, while leaving the field out is an error, so the two
        // cannot be confused.
        if (!value.is_null()) action.value = propertyList(value, fields.path("value"));
        break;
      }
      case ActionKind::setScripting:
        target(false);
        action.scripting = scripting(fields.require("scripting"), fields.path("scripting"));
        break;
      case ActionKind::grantAccessibility:
      case ActionKind::revokeAccessibility:
      case ActionKind::quitApplication:
      case ActionKind::launchApplication:
      case ActionKind::openApplication:
        break;
      case ActionKind::answerAlert:
        action.button = count(fields.require("button"), fields.path("button"));
        // Alert buttons count from 1, unlike the toolbar buttons of `showPopover`, so 0 is refused
        // here.
        if (action.button < 1) fail(fields.path("button"), "counts from 1");
        break;
      case ActionKind::clickControl:
        action.control = nonEmptyText(fields.require("control"), fields.path("control"));
        break;
      case ActionKind::snapshot:
        action.name = nonEmptyText(fields.require("name"), fields.path("name"));
        // The name becomes a file name in the output folder. Separators would lead elsewhere,
        // "disk" is the folder of the simulated disk, and `clearEarlierRun` skips names with a
        // leading dot, so such files would never be removed.
        if (action.name.find('/') != std::string::npos || action.name.find('\\') != std::string::npos ||
            action.name.starts_with('.') || action.name == "disk") {
          fail(fields.path("name"), inQuotes(action.name) + " cannot name files in the output folder");
        }
        break;
    }
    fields.finish();
    return action;
  }

  // Plays the timeline on paper: every window and tab an action names must exist when it runs.
  void checkTimeline(const Scene& scene) {
    struct WindowState {
      // A closed window keeps its place in the list, so the indexes of later windows do not shift.
      bool open = true;
      std::size_t tabs = 1;
    };
    struct BrowserState {
      bool running = false;
      std::vector<WindowState> windows;
    };
    std::map<std::string, BrowserState, std::less<>> browsers;
    auto open = [](const SceneBrowser& browser) {
      std::vector<WindowState> windows;
      // A window listed without tabs counts as having one, so tab 0 can be named in it.
      for (const auto& w : browser.windows) windows.push_back({true, std::max<std::size_t>(1, w.tabs.size())});
      return windows;
    };
    for (const auto& browser : scene.browsers) {
      auto& state = browsers[browser.bundleIdentifier];
      state.running = browser.running;
      // A browser that is not running starts with no windows; its listed ones appear with a
      // launch.
      if (browser.running) state.windows = open(browser);
    }
    std::set<std::string> snapshots;

    for (const auto& action : scene.timeline) {
      const std::string& f = action.field;
      // Returns a reference into the model, so the caller can change the state. It must not be
      // kept across an action that adds or clears windows.
      auto window = [&]() -> WindowState& {
        auto& state = browsers[action.browser];
        if (!state.running) fail(f + ".window", inQuotes(action.browser) + " is not running then");
        if (action.window >= state.windows.size() || !state.windows[action.window].open) {
          std::string open;
          // Lists what could have been meant: with windows 0 to 2 and 1 closed, the message offers
          // "0, 2".
          for (std::size_t i = 0; i < state.windows.size(); ++i) {
            if (state.windows[i].open) open += (open.empty() ? "" : ", ") + std::to_string(i);
          }
          fail(f + ".window", "window " + std::to_string(action.window) + " of " + inQuotes(action.browser) +
                                  " does not exist then (" +
                                  (open.empty() ? "no window is open" : "the open windows are " + open) + ")");
        }
        return state.windows[action.window];
      };
      auto tabIn = [&](WindowState& w, std::size_t tab, const char* field) {
        if (tab >= w.tabs) {
          fail(f + "." + field, "tab " + std::to_string(tab) + " does not exist then (the window has " +
                                     std::to_string(w.tabs) + " tabs, counted from 0)");
        }
      };
      switch (action.kind) {
        case ActionKind::selectTab:
        case ActionKind::setTitle:
          tabIn(window(), action.tab, "tab");
          break;
        case ActionKind::closeTab: {
          auto& w = window();
          tabIn(w, action.tab, "tab");
          // Closing the last tab closes the window, so later actions on it fail.
          if (--w.tabs == 0) w.open = false;
          break;
        }
        case ActionKind::openTab: {
          auto& w = window();
          // An index equal to the tab count is allowed and appends: with 3 tabs, 0 to 3 are valid.
          if (action.index && *action.index > w.tabs) {
            fail(f + ".index", "the window has " + std::to_string(w.tabs) + " tabs; a new one goes at 0 to " +
                                   std::to_string(w.tabs));
          }
          ++w.tabs;
          break;
        }
        case ActionKind::moveTab: {
          auto& w = window();
          tabIn(w, action.tab, "tab");
          // The target must be an existing position, because a move does not change the number of
          // tabs. With 3 tabs the largest is 2.
          tabIn(w, action.to, "to");
          break;
        }
        case ActionKind::closeWindow:
          window().open = false;
          break;
        case ActionKind::moveWindow:
        case ActionKind::resizeWindow:
        case ActionKind::focusWindow:
        case ActionKind::enterFullScreen:
        case ActionKind::exitFullScreen:
        case ActionKind::showPopover:
        case ActionKind::hidePopover:
          window();
          break;
        case ActionKind::openWindow: {
          auto& state = browsers[action.browser];
          if (!state.running) fail(f + ".do", inQuotes(action.browser) + " is not running then");
          // The new window takes the next index after those listed so far, closed ones included,
          // as `BrowserWindows::add` does with its id.
          state.windows.push_back({true, std::max<std::size_t>(1, action.windowSpec.tabs.size())});
          break;
        }
        case ActionKind::launch: {
          auto& state = browsers[action.bundleIdentifier];
          // Launching a running browser changes nothing. A real launch brings back the scene's own
          // windows from index 0, and windows opened by the timeline before a quit are gone.
          if (!state.running) {
            state.running = true;
            state.windows = open(*scene.browser(action.bundleIdentifier));
          }
          break;
        }
        case ActionKind::quit: {
          auto& state = browsers[action.bundleIdentifier];
          state.running = false;
          state.windows.clear();
          break;
        }
        case ActionKind::activate:
          // Finder and the application itself are not in this map, so activating them passes
          // without a check.
          if (auto it = browsers.find(action.bundleIdentifier); it != browsers.end() && !it->second.running) {
            fail(f + ".bundleIdentifier", inQuotes(action.bundleIdentifier) + " is not running then");
          }
          break;
        case ActionKind::snapshot:
          // Two snapshots with one name would write to the same files, so the second is refused.
          if (!snapshots.insert(action.name).second) fail(f + ".name", inQuotes(action.name) + " names an earlier snapshot too");
          break;
        // The remaining actions name no window or tab, and this model does not follow what a click
        // or a key does to them.
        default:
          break;
      }
    }
  }

  std::filesystem::path file_;
};

}  // namespace

// Returns a pointer into `browsers`, or null when the identifier is not there. Adding a browser to
// the vector can invalidate it.
const SceneBrowser* Scene::browser(std::string_view bundleIdentifier) const {
  for (const auto& b : browsers) {
    if (b.bundleIdentifier == bundleIdentifier) return &b;
  }
  return nullptr;
}

std::string SceneError::text() const {
  // The field is empty for problems of the whole file, such as invalid JSON, and is then left out
  // along with its colon.
  return field.empty() ? file + ": " + message : file + ": " + field + ": " + message;
}

namespace {

void collectControlNames(const json& value, std::set<std::string>& names) {
  if (value.is_object()) {
    if (auto action = value.find("action"); action != value.end() && action->is_string()) {
      std::string name = action->get<std::string>();
      names.insert(name);
      // An action that ends in a colon is stored both ways, so "save:" can also be clicked as
      // "save".
      if (name.ends_with(':')) names.insert(name.substr(0, name.size() - 1));
    }
    if (auto bindings = value.find("bindings"); bindings != value.end() && bindings->is_object()) {
      for (const auto& binding : *bindings) {
        auto keyPath = binding.find("keyPath");
        if (!binding.is_object() || keyPath == binding.end() || !keyPath->is_string()) continue;
        std::string path = keyPath->get<std::string>();
        names.insert(path);
        // The seven characters of "values." are dropped for a second entry, so "values.enabled" is
        // also found as "enabled".
        if (path.starts_with("values.")) names.insert(path.substr(7));
      }
    }
  }
  if (value.is_structured()) {
    // Goes into every member and element, whatever its name, so controls are found at any depth.
    // The input came through `parseBounded`, which limits the recursion.
    for (const auto& item : value) collectControlNames(item, names);
  }
}

}  // namespace

std::optional<std::set<std::string>> interfaceControlNames(const std::string& interfaceText) {
  json root;
  try {
    root = parseBounded(interfaceText);
  } catch (const json::exception&) {
    return std::nullopt;
  } catch (const Failure&) {
    return std::nullopt;
  }
  // No result means the text is no usable interface description: invalid, nested too deep, or not
  // an object at the root. An empty set means it was read and holds no names.
  if (!root.is_object()) return std::nullopt;
  std::set<std::string> names;
  collectControlNames(root, names);
  return names;
}

std::optional<SceneError> checkControlNames(const Scene& scene, const std::set<std::string>& controls) {
  for (const auto& action : scene.timeline) {
    // The timeline is sorted, so the first unknown control by time is the one reported.
    if (action.kind == ActionKind::clickControl && !controls.count(action.control)) {
      return SceneError{scene.file.string(), action.field + ".control",
                        inQuotes(action.control) + " names no control of this application"};
    }
  }
  return std::nullopt;
}

SceneResult parseScene(const std::string& text, const std::filesystem::path& file) {
  json root;
  try {
    // Parsing and reading have separate handlers, since a syntax error has no field and a
    // `Failure` usually does.
    root = parseBounded(text);
  } catch (const json::parse_error& error) {
    // The library's message names the line and column; its own prefix is of no use here.
    std::string message = error.what();
    // The prefix ends at the first "] ", and the text after those two characters is kept. Without
    // that mark the message stays whole.
    if (auto end = message.find("] "); end != std::string::npos) message = message.substr(end + 2);
    return SceneError{file.string(), "", "not valid JSON: " + message};
  } catch (const Failure& failure) {
    return SceneError{file.string(), failure.field.empty() ? "(scene)" : failure.field, failure.message};
  }
  try {
    return SceneReader(file).read(root);
  } catch (const Failure& failure) {
    return SceneError{file.string(), failure.field.empty() ? "(scene)" : failure.field, failure.message};
  }
}

SceneResult readScene(const std::filesystem::path& file) {
  std::error_code error;
  // Tested before opening, because on some systems a folder opens as a stream without an error and
  // would then look like empty content.
  if (std::filesystem::is_directory(file, error)) return SceneError{file.string(), "", "cannot be read (is a folder)"};
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return SceneError{file.string(), "", "cannot be read (" + unreadable(file, errno) + ")"};
  std::ostringstream content;
  // Copying an empty file yields an empty text, which `parseScene` reports as invalid JSON.
  content << in.rdbuf();
  return parseScene(content.str(), file);
}

}  // namespace host
