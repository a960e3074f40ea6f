// Reading an HTML document into attributed text (the about panel's credits).

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <uriparser/Uri.h>

#include <algorithm>
#include <memory>
#include <cctype>
#include <set>
#include <string_view>

#include "platform/appkit/NSAttributedString.h"
#include "platform/foundation/NSURL.h"

namespace {

// The lambda takes an unsigned char because `tolower` is undefined for the negative values that
// bytes above 127 can have as plain char.
std::string lowercase(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// `reference` resolved against `base`; the reference itself when either does not parse.
std::string resolveReference(const std::string& reference, const std::string& base) {
  if (base.empty()) return reference;
  UriUriA baseUri, referenceUri, resolved;
  const char* error = nullptr;
  if (uriParseSingleUriA(&baseUri, base.c_str(), &error) != URI_SUCCESS) return reference;
  // Starting from the reference itself lets every failure below fall through to it. The parsed
  // URIs point into `base` and `reference`, so both strings must outlive them, and each one that
  // was filled is freed on the way out.
  std::string result = reference;
  if (uriParseSingleUriA(&referenceUri, reference.c_str(), &error) == URI_SUCCESS) {
    if (uriAddBaseUriA(&resolved, &referenceUri, &baseUri) == URI_SUCCESS) {
      int length = 0;
      if (uriToStringCharsRequiredA(&resolved, &length) == URI_SUCCESS) {
        // The required length leaves out the terminating zero, while the limit given to
        // `uriToStringA` includes it. Hence one extra character here, cut off again by the resize.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        if (uriToStringA(text.data(), &resolved, length + 1, nullptr) == URI_SUCCESS) {
          text.resize(static_cast<std::size_t>(length));
          result = text;
        }
      }
      uriFreeUriMembersA(&resolved);
    }
    uriFreeUriMembersA(&referenceUri);
  }
  uriFreeUriMembersA(&baseUri);
  return result;
}

// Turns a node tree into text in document order. The line and space flags live in fields rather
// than in `text`, so white space is collapsed across element borders too: a blank ending one text
// node and a blank starting the next yield a single space.
class TextBuilder {
 public:
  explicit TextBuilder(std::string base) : base_(std::move(base)) {}

  void visit(xmlNode* node) {
    // Covers the node and its later siblings; `element` calls back with the children, which makes
    // the walk depth first. Comments and other node types add nothing.
    for (; node; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        text(reinterpret_cast<const char*>(node->content));
      } else if (node->type == XML_ELEMENT_NODE) {
        element(node);
      }
    }
  }

  void endLine() {
    // Does nothing at a line's start, so nested blocks that close together produce one line break,
    // not several. A pending space is dropped, which keeps blanks off the line's end.
    if (!atLineStart_) append("\n");
    atLineStart_ = true;
    pendingSpace_ = false;
  }

  NSMutableAttributedString result;

 private:
  void element(xmlNode* node) {
    static const std::set<std::string> skipped{"head", "style", "script", "title", "template"};
    static const std::set<std::string> blocks{
        "p",  "div", "h1", "h2", "h3",      "h4",     "h5",      "h6",     "li",      "ul",
        "ol", "dl",  "dt", "dd", "table",   "tr",     "pre",     "center", "address", "section",
        "article", "header", "footer", "blockquote", "hr"};
    auto name = lowercase(reinterpret_cast<const char*>(node->name));
    if (skipped.count(name)) return;
    if (name == "br") {
      // Unlike `endLine`, this adds a break even at a line's start, so two in a row leave an empty
      // line.
      append("\n");
      atLineStart_ = true;
      pendingSpace_ = false;
      return;
    }
    bool block = blocks.count(name) != 0;
    if (block) endLine();
    // The enclosing link comes back after the children. An "a" without "href" leaves the enclosing
    // link in force.
    auto savedLink = link_;
    if (name == "a") {
      // `xmlGetProp` returns a copy that the caller must free.
      if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"))) {
        link_ = resolveReference(reinterpret_cast<const char*>(href), base_);
        xmlFree(href);
      }
    }
    visit(node->children);
    link_ = savedLink;
    if (block) endLine();
  }

  // HTML's white-space rule: every run of blanks is one space, none at a line's start or end.
  // A space keeps the attributes of the text it stood in.
  void text(const char* content) {
    if (!content) return;
    std::string chunk;
    for (const char* c = content; *c; ++c) {
      if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f') {
        // Only the first blank of a run gets here. For "a  b", the first blank flushes "a" and
        // notes a space, the second is skipped, and "b" writes the space before starting a new
        // chunk. The flush must come first, or the space would land ahead of the text it follows.
        if (!pendingSpace_ && !atLineStart_) {
          append(chunk);
          chunk.clear();
          pendingSpace_ = true;
          // The link is remembered now because the space is written later, perhaps after the link
          // has closed: in a link reading "docs " followed by plain "here", the space stays
          // linked.
          spaceLink_ = link_;
        }
        continue;
      }
      if (pendingSpace_) {
        append(" ", spaceLink_);
        pendingSpace_ = false;
      }
      atLineStart_ = false;
      chunk += *c;
    }
    append(chunk);
  }

  void append(const std::string& chunk) { append(chunk, link_); }
  void append(const std::string& chunk, const std::optional<std::string>& link) {
    if (chunk.empty()) return;
    NSAttributes attributes;
    if (link) attributes.emplace(NSLinkAttributeName, *link);
    result.appendAttributedString(NSAttributedString(chunk, attributes));
  }

  std::string base_;
  std::optional<std::string> link_;
  std::optional<std::string> spaceLink_;
  // Starting true makes leading blanks and the first block's opening add nothing.
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
};

}  // namespace

std::optional<NSMutableAttributedString> NSMutableAttributedString::initWithHTML(
    const NSData& data, const std::shared_ptr<NSURL>& baseURL) {
  if (data.empty()) return std::nullopt;
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // A document that names its character set is read in it; any other as UTF-8.
  const char* encoding = lowercase(bytes).find("charset") == std::string::npos ? "UTF-8" : nullptr;
  std::string base = baseURL ? baseURL->absoluteString() : std::string();
  // The deleter frees the tree on every return path. Parsing recovers from broken markup, reports
  // no errors and fetches nothing from the network; a null encoding leaves detection to libxml2.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()),
                     base.empty() ? nullptr : base.c_str(), encoding,
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
      &xmlFreeDoc);
  if (!document) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(document.get());
  if (!root) return std::nullopt;
  TextBuilder builder(base);
  builder.visit(root);
  // Ends a last line that no block element closed.
  builder.endLine();
  return std::move(builder.result);
}
