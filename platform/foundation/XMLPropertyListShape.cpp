/*
 * Decides whether XML text is a well-formed property list without building its values. The text is
 * parsed into a libxml2 tree, and isValue() walks it from the root: containers recurse into their
 * children, while the other elements have their text gathered and tested by the check for their
 * name. The first mismatch ends the walk with false. The tree is freed on return, and nothing is
 * kept between calls.
 */
#include "platform/foundation/XMLPropertyListShape.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The deepest level still admitted, as isValue() compares with ">". A bare root starts at 0 and
// the value inside a plist element at 1, so the first may have 513 levels and the second 512.
constexpr int maximumDepth = 512;

// This helper and several below have twins in XMLPropertyList.cpp. The unnamed namespaces keep
// them apart when linking, so a change to one does not reach the other.
std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The text of an element that may hold text only; false when it holds an element.
bool textOnly(const xmlNode* element, std::string& text) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    switch (child->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (child->content) text += reinterpret_cast<const char*>(child->content);
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        return false;
    }
  }
  return true;
}

// The element children of a container; false when text other than blanks stands between them.
bool elementChildren(const xmlNode* element, std::vector<const xmlNode*>& children) {
  for (const xmlNode* child = element->children; child; child = child->next) {
    switch (child->type) {
      case XML_ELEMENT_NODE:
        children.push_back(child);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (child->content && !isBlank(reinterpret_cast<const char*>(child->content))) return false;
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        return false;
    }
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isInteger(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // The prefix is looked for after the sign, so "-0x1F" is checked as "1F", while "0x" alone
  // leaves nothing and fails below.
  bool hex = text.starts_with("0x") || text.starts_with("0X");
  if (hex) text.remove_prefix(2);
  if (text.empty()) return false;
  for (char c : text) {
    // Digits are checked but not the size, so a number of any length passes.
    if (hex ? !isHexDigit(c) : !isDigit(c)) return false;
  }
  return true;
}

bool isReal(std::string_view text) {
  std::string number(trimmed(text));
  if (number.empty()) return false;
  char* end = nullptr;
  std::strtod(number.c_str(), &end);
  // The whole text must be used up: "1.5" passes, "1.5x" stops at the x. The number itself is not
  // needed.
  return end == number.c_str() + number.size();
}

// 2026-01-05T09:00:00Z, as the platform writes dates.
bool isDate(std::string_view text) {
  text = trimmed(text);
  // A "d" stands for any digit and other characters for themselves. The year has exactly four
  // digits here, and the ranges of the fields are not compared.
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == 'd' ? !isDigit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

bool isBase64(std::string_view text) {
  for (char c : text) {
    bool allowed = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
                   c == '/' || c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    // Blanks and "=" are allowed anywhere; neither the number of digits nor the place of the
    // padding is tested.
    if (!allowed) return false;
  }
  return true;
}

bool isValue(const xmlNode* element, int depth) {
  if (depth > maximumDepth) return false;
  std::string_view name = nameOf(element);
  if (name == "dict" || name == "array") {
    std::vector<const xmlNode*> children;
    if (!elementChildren(element, children)) return false;
    if (name == "array") {
      for (const auto* child : children) {
        if (!isValue(child, depth + 1)) return false;
      }
      return true;
    }
    // Keys and values alternate, so an odd number of children means one without its partner, and
    // the loop below may read i + 1 freely.
    if (children.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < children.size(); i += 2) {
      // The key's text is gathered just to see that it holds no element; empty and repeated keys
      // pass.
      std::string key;
      if (nameOf(children[i]) != "key" || !textOnly(children[i], key)) return false;
      if (!isValue(children[i + 1], depth + 1)) return false;
    }
    return true;
  }
  std::string text;
  if (!textOnly(element, text)) return false;
  if (name == "string") return true;
  if (name == "integer") return isInteger(text);
  if (name == "real") return isReal(text);
  if (name == "true" || name == "false") return isBlank(text);
  if (name == "date") return isDate(text);
  if (name == "data") return isBase64(text);
  return false;
}

}  // namespace

bool hasXMLPropertyListShape(std::string_view utf8) {
  // xmlReadMemory takes its length as an int, so a longer text has to be turned away before the
  // cast.
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!document) return false;
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (!root) return false;
  if (nameOf(root) != "plist") return isValue(root, 0);
  std::vector<const xmlNode*> children;
  // A plist element holds exactly one value; an empty one or a second value is refused.
  if (!elementChildren(root, children) || children.size() != 1) return false;
  return isValue(children.front(), 1);
}
