/*
 * Checks attributed text as a list of runs, each a stretch of text with one set of attributes.
 * Ranges count UTF-16 units although the text is handed over as UTF-8, so the two must not be
 * mixed up. The HTML tests go from a document's bytes to the same kind of runs, with links
 * resolved against the document's address.
 */
#include "platform/appkit/NSAttributedString.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSURL.h"

namespace {

NSData bytes(std::string_view text) { return NSData(text.begin(), text.end()); }

// Flattens the runs into one string, so that a single comparison covers their boundaries, text and
// attributes. A value that is neither a colour nor a string adds only its key and the equals sign.
std::string runText(const NSAttributedString& text) {
  std::string out;
  for (const auto& run : text.runs()) {
    out += "[" + run.text;
    for (const auto& [key, value] : run.attributes) {
      out += " " + key + "=";
      if (auto color = std::get_if<NSColor>(&value)) out += color->name();
      if (auto link = std::get_if<std::string>(&value)) out += *link;
    }
    out += "]";
  }
  return out;
}

TEST(NSAttributedString, LengthCountsUtf16UnitsSoAWholeRangeCoversEveryCharacter) {
  // "é" is one unit, the emoji two: 1 + 1 + 2 + 1.
  NSMutableAttributedString title(NSAttributedString("Aé😀b"));
  ASSERT_EQ(title.length(), 5u);
  title.addAttribute(NSForegroundColorAttributeName, NSColor::labelColor(), NSMakeRange(0, title.length()));
  EXPECT_EQ(runText(title), "[Aé😀b NSColor=labelColor]");
  EXPECT_EQ(title.string(), "Aé😀b");
}

TEST(NSAttributedString, AttributeOverPartOfATextSplitsItAndAWholeRangeReplacesColours) {
  NSMutableAttributedString text(NSAttributedString("Open now", {{NSForegroundColorAttributeName, NSColor::whiteColor()}}));
  // The range reaches to 15 but the text has only 8 units, so it is cut to "now", units 5 to 7.
  text.addAttribute(NSLinkAttributeName, std::string("https://a.example/"), NSMakeRange(5, 10));
  EXPECT_EQ(runText(text), "[Open  NSColor=whiteColor][now NSColor=whiteColor NSLink=https://a.example/]");
  NSRange range;
  // Any index inside a run gives the range of the whole run: 6 lies in the middle of "now" and
  // still yields start 5, length 3.
  text.attributesAtIndex(6, &range);
  EXPECT_EQ(range, NSMakeRange(5, 3));

  // Both runs get the new colour but stay apart, since only the second has a link.
  text.addAttribute(NSForegroundColorAttributeName, NSColor::labelColor(), NSMakeRange(0, text.length()));
  EXPECT_EQ(runText(text), "[Open  NSColor=labelColor][now NSColor=labelColor NSLink=https://a.example/]");
}

TEST(NSAttributedString, HtmlBecomesOneLinePerParagraphWithLinks) {
  // Title, style and script leave no text behind, white space shrinks to single spaces, and a line
  // break as well as the end of a heading or paragraph gives one newline.
  auto text = NSMutableAttributedString::initWithHTML(
      bytes("<html><head><title>Credits</title><style>p{color:red}</style></head><body>\n"
            "<h1>Tablanternworks</h1>\n<p>Made   by\n Ferlan &amp; friends.<br>Icons: "
            "<a href=\"https://icons.example/\">Icon Set</a></p><script>x()</script>"
            "<p>caf\xc3\xa9</p></body></html>"),
      nullptr);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->string(), "Tablanternworks\nMade by Ferlan & friends.\nIcons: Icon Set\ncafé\n");
  EXPECT_EQ(runText(*text),
            "[Tablanternworks\nMade by Ferlan & friends.\nIcons: ][Icon Set NSLink=https://icons.example/][\ncafé\n]");
}

TEST(NSAttributedString, RelativeLinksResolveBesideTheDocument) {
  // The base is the document and not its folder, so its last part is dropped before a link is
  // joined on: "../Info.plist" leads from Resources up to Contents. A link with a scheme of its
  // own stays as it is.
  auto base = NSURL::fileURLWithPath("/Applications/Tablanternworks.app/Contents/Resources/Credits.html", false);
  auto text = NSMutableAttributedString::initWithHTML(
      bytes("<p><a href=\"licenses/icons.html\">Icons</a> <a href=\"../Info.plist\">Info</a> "
            "<a href=\"mailto:hello@example.com\">Mail</a></p>"),
      base);
  ASSERT_TRUE(text);
  EXPECT_EQ(runText(*text),
            "[Icons NSLink=file:///Applications/Tablanternworks.app/Contents/Resources/licenses/icons.html][ ]"
            "[Info NSLink=file:///Applications/Tablanternworks.app/Contents/Info.plist][ ]"
            "[Mail NSLink=mailto:hello@example.com][\n]");
}

TEST(NSAttributedString, NoHtmlDocumentGivesNothing) {
  // Empty data gives null and not an empty text, so a caller has to check the result before using
  // it.
  EXPECT_FALSE(NSMutableAttributedString::initWithHTML({}, nullptr));
}

}  // namespace
