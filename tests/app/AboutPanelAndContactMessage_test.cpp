// The preferences window's about panel and contact message.

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/PreferencesViewController.h"
#include "platform/appkit/NSButton.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/windowserver/Panels.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The trailing slash matters: tests append a bare file name such as "Credits.html" directly.
const std::string kResources = std::string(sim::kApplicationBundlePath) + "/Contents/Resources/";
const std::string kInfoPlist = std::string(sim::kApplicationBundlePath) + "/Contents/Info.plist";

// The entries go in unescaped between the dict tags, so a caller passes complete key and value
// elements and must keep "&" and "<" out of their text.
std::string infoPlist(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" + entries + "</dict></plist>\n";
}

// The subject of a mailto link, decoded; nothing when a character that should have been encoded
// stands as it is, or an escape is not "%" and two upper-case hexadecimal digits.
std::optional<std::string> strictlyDecodedSubject(const std::string& link) {
  // Letters, digits, blanks and full stops are missing from this list on purpose: a link that
  // leaves a plain "T" in its subject is refused, since "%54" is expected there.
  const std::string allowed = "!*'();:@&=+$,/?#[]_";
  auto start = link.find("?subject=");
  if (start == std::string::npos) return std::nullopt;
  // Nine is the length of "?subject=", so decoding begins with the first character after the
  // equals sign.
  std::string encoded = link.substr(start + 9), decoded;
  // Lower-case digits fail here, so "%c3" is refused while "%C3" passes.
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%') {
      // The length test comes first so that the two look-aheads stay inside the string: a trailing
      // "%4" has i + 2 equal to the size and is refused before either digit is read.
      if (i + 2 >= encoded.size() || !hex(encoded[i + 1]) || !hex(encoded[i + 2])) return std::nullopt;
      // Each escape yields one byte, not one character. "%C3%B6" adds the bytes C3 and B6, which
      // together are "ö" in UTF-8, so the result compares directly with UTF-8 literals.
      decoded += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (allowed.find(encoded[i]) != std::string::npos) {
      decoded += encoded[i];
    } else {
      return std::nullopt;
    }
  }
  return decoded;
}

class AboutPanelAndContactMessageTest : public testing_support::SimulatedMacTest {
 protected:
  AboutPanelAndContactMessageTest() { install(); }

  // Runs once for each test through the constructor. Tests that damage or extend the bundle in a
  // loop call it again at the start of a round.
  void install() { EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle())); }

  // A fresh run of the application with its bundle as the test leaves it.
  std::shared_ptr<PreferencesViewController> controller() {
    // Built on first use and then kept, so repeated clicks within a test reach the same
    // controller. That lets a test notice a controller that holds on to old bundle contents.
    if (!controller_) {
      controller_ = std::make_shared<PreferencesViewController>();
      controller_->initWithNibName(std::nullopt, nullptr);
    }
    return controller_;
  }
  void relaunch() {
    // The old controller goes before the new run begins; the next controller() call then builds
    // one that belongs to that run.
    controller_.reset();
    relaunchApplication();
  }

  void write(const std::string& macPath, const std::string& bytes) {
    // A failed ASSERT leaves just this helper, so the calling test goes on after the failure is
    // reported.
    ASSERT_TRUE(mac().disk().writeFileAtomically(macPath, bytes));
  }
  // remove_all takes files and whole folders alike, and a path that does not exist is no error.
  void remove(const std::string& macPath) { std::filesystem::remove_all(mac().disk().hostPath(macPath)); }

  const std::vector<sim::AboutPanelRecord>& aboutPanels() { return mac().service<sim::Panels>().aboutPanels(); }

  std::vector<std::string> openedURLs() {
    std::vector<std::string> urls;
    for (const auto& line : mac().record()) {
      // rfind with position 0 asks whether the line starts with the prefix; 11 is the prefix
      // length, so what is kept is the bare URL.
      if (line.rfind("opened URL ", 0) == 0) urls.push_back(line.substr(11));
    }
    return urls;
  }
  // The subject of the one message the last click opened.
  std::optional<std::string> contactSubject() {
    // Counting before and after the click singles out this click's message even when the record
    // already holds earlier ones.
    auto before = openedURLs().size();
    controller()->performSelector("showContactForm:", NSButton::buttonWithTitle("Contact Us", nullptr, ""));
    auto urls = openedURLs();
    // Nothing is returned when the click opened no link or several. A subject that fails strict
    // decoding gives the same result, so a test that means "nothing opened" must also look at
    // openedURLs().
    if (urls.size() != before + 1) return std::nullopt;
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    EXPECT_EQ(urls.back().rfind("mailto:support@tablanternworks.com?subject=", 0), 0u) << urls.back();
    return strictlyDecodedSubject(urls.back());
  }

 private:
  std::shared_ptr<PreferencesViewController> controller_;
};

// --- About panel -------------------------------------------------------------------------------

TEST_F(AboutPanelAndContactMessageTest, AboutPanelShowsTheBundledCredits) {
  controller()->performSelector("showAboutPanel:", nullptr);
  ASSERT_EQ(aboutPanels().size(), 1u);
  EXPECT_EQ(aboutPanels()[0].applicationName, "Tablanternworks");
  EXPECT_EQ(aboutPanels()[0].version, "Version 1.0 (1)");
  EXPECT_EQ(aboutPanels()[0].credits, "Tablanternworks puts website icons into Safari's tab bar and Favorites bar.\n");
}

// Both clicks go to one controller with the file rewritten in between, so the second panel would
// repeat the first text if the credits were kept from the earlier click.
TEST_F(AboutPanelAndContactMessageTest, CreditsAreReadOnEveryClickWithLinksResolvedBesideTheDocument) {
  write(kResources + "Credits.html",
        R"(<html><body><p>Icons by <a href="Acknowledgements.html#icons">our friends</a>.</p></body></html>)");
  controller()->showAboutPanel(nullptr);
  write(kResources + "Credits.html", "<html><body><p>Thanks to everyone.</p></body></html>");
  controller()->showAboutPanel(nullptr);

  ASSERT_EQ(aboutPanels().size(), 2u);
  EXPECT_EQ(aboutPanels()[0].credits, "Icons by our friends.\n");
  // The link in the document is relative; it comes out absolute, with the Resources folder as its
  // base and the "#icons" fragment kept.
  EXPECT_THAT(aboutPanels()[0].creditsLinks,
              ElementsAre("file:///Applications/Tablanternworks.app/Contents/Resources/Acknowledgements.html#icons"));
  EXPECT_EQ(aboutPanels()[1].credits, "Thanks to everyone.\n");
  EXPECT_THAT(aboutPanels()[1].creditsLinks, IsEmpty());
}

TEST_F(AboutPanelAndContactMessageTest, NoPanelWithoutReadableCredits) {
  struct Case {
    const char* name;
    // Runs after the bundle has been installed again, so it describes just this case's change.
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"no credits", [this] { remove(kResources + "Credits.html"); }},
      {"empty credits", [this] { write(kResources + "Credits.html", ""); }},
      {"credits folder",
       [this] {
         remove(kResources + "Credits.html");
         mac().disk().createDirectories(kResources + "Credits.html");
       }},
      {"credits under another type",
       [this] {
         // The HTML file has to go first, otherwise it would still supply the credits and the RTF
         // file would prove nothing.
         remove(kResources + "Credits.html");
         write(kResources + "Credits.rtf", "Thanks");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install();
    c.spoil();
    // Comparing the record's length as well shows that the click leaves no other trace on the Mac,
    // not merely that no panel opened.
    auto recordBefore = mac().record().size();
    controller()->showAboutPanel(nullptr);
    EXPECT_THAT(aboutPanels(), IsEmpty());
    EXPECT_EQ(mac().record().size(), recordBefore);
  }
}

// --- Contact message ---------------------------------------------------------------------------

TEST_F(AboutPanelAndContactMessageTest, ContactMessageGoesToSupportWithTheEncodedSubject) {
  // Compared raw and not through contactSubject(), because decoding would hide how each character
  // was written. "1.0/1" must read "%31%2E%30/%31".
  controller()->showContactForm(nullptr);
  // Blanks, letters, figures and full stops are encoded; "/", "(" and ")" stand.
  EXPECT_THAT(openedURLs(),
              ElementsAre("mailto:support@tablanternworks.com?subject="
                          "%54%61%62%6C%61%6E%74%65%72%6E%77%6F%72%6B%73%20%31%2E%30/%31%20(%6D%61%63%4F%53%20%56%65%72%73"
                          "%69%6F%6E%20%31%30%2E%31%33%2E%36%20(%42%75%69%6C%64%20%31%37%47%36%35))%20%6D%65%73%73%61%67%65"));
}

TEST_F(AboutPanelAndContactMessageTest, SubjectTakesWhatTheBundleInformationHolds) {
  struct Case {
    const char* name;
    std::optional<std::string> info;  // nothing: no Info.plist at all
    std::string subject;
  };
  // The patch number set below is 0 and does not appear: 10, 14, 0 reads "10.14", whereas 10, 13,
  // 6 reads "10.13.6".
  const std::string os = " (macOS Version 10.14 (Build 18A391)) message";
  // A value that is missing or is not a string turns into "(nil)" in its own place and leaves the
  // others alone: without a short version the subject starts "Tlw (nil)/7". The integer 7 counts
  // as missing too.
  const std::vector<Case> cases = {
      {"all three",
       infoPlist("<key>CFBundleName</key><string>Tlw</string><key>CFBundleShortVersionString</key><string>2.1</string>"
                 "<key>CFBundleVersion</key><string>7</string>"),
       "Tlw 2.1/7" + os},
      {"no short version",
       infoPlist("<key>CFBundleName</key><string>Tlw</string><key>CFBundleVersion</key><string>7</string>"),
       "Tlw (nil)/7" + os},
      {"build that is no text",
       infoPlist("<key>CFBundleName</key><string>Tlw</string><key>CFBundleShortVersionString</key><string>2.1</string>"
                 "<key>CFBundleVersion</key><integer>7</integer>"),
       "Tlw 2.1/(nil)" + os},
      {"information that is no dictionary", "<plist version=\"1.0\"><array/></plist>", "(nil) (nil)/(nil)" + os},
      {"no information", std::nullopt, "(nil) (nil)/(nil)" + os},
      {"name beyond ASCII",
       infoPlist("<key>CFBundleName</key><string>Tablanternwörks ☀</string>"
                 "<key>CFBundleShortVersionString</key><string>2.1</string><key>CFBundleVersion</key><string>7</string>"),
       "Tablanternwörks ☀ 2.1/7" + os},
      {"name with the characters that stand",
       infoPlist("<key>CFBundleName</key><string>Tabs (beta)! @ $1 + 2 = 3; ok?</string>"
                 "<key>CFBundleShortVersionString</key><string>2.1</string><key>CFBundleVersion</key><string>7</string>"),
       "Tabs (beta)! @ $1 + 2 = 3; ok? 2.1/7" + os},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run comes before the file is changed, so the controller that answers has not seen the
    // previous case's information. No reinstall is needed, as the file is replaced whole or
    // removed.
    relaunch();
    mac().osVersion = {10, 14, 0, "18A391"};
    if (c.info) {
      write(kInfoPlist, *c.info);
    } else {
      remove(kInfoPlist);
    }
    EXPECT_EQ(contactSubject(), c.subject);
  }
}

// With just a name in the file both versions read "(nil)". The check stops at the opening bracket
// of the system part, so it does not depend on the simulated system version.
TEST_F(AboutPanelAndContactMessageTest, NonASCIICharactersAreSentAsTheirUTF8Bytes) {
  write(kInfoPlist, infoPlist("<key>CFBundleName</key><string>ö</string>"));
  controller()->showContactForm(nullptr);
  ASSERT_EQ(openedURLs().size(), 1u);
  EXPECT_EQ(openedURLs()[0].rfind("mailto:support@tablanternworks.com?subject=%C3%B6%20(%6E%69%6C)/(%6E%69%6C)%20(", 0), 0u)
      << openedURLs()[0];
}

TEST_F(AboutPanelAndContactMessageTest, SubjectTemplateIsLocalized) {
  struct Case {
    const char* name;
    std::vector<std::string> languages;
    std::vector<std::pair<std::string, std::string>> stringsFiles;  // path below Resources, content
    std::string subject;
  };
  const std::string plain = "Tablanternworks 1.0/1 (macOS Version 10.13.6 (Build 17G65)) message";
  // The key is the English template itself, which is why a missing translation still gives a
  // usable subject. The numbered placeholders take name, short version, build and system by
  // position, so a translation may reorder them.
  const std::string german =
      R"(/* Subject template for emails. */
"%@ %@/%@ (macOS %@) message" = "Nachricht zu %1$@ %2$@ (%3$@), macOS: %4$@";)";
  const std::vector<Case> cases = {
      {"no translation at all", {"en-US"}, {{"en.lproj/Localizable.strings", ""}}, plain},
      {"table without the key", {"en-US"}, {{"en.lproj/Localizable.strings", R"("Other" = "Andere";)"}}, plain},
      {"German", {"de-DE", "en-US"}, {{"de.lproj/Localizable.strings", german}},
       "Nachricht zu Tablanternworks 1.0 (1), macOS: Version 10.13.6 (Build 17G65)"},
      {"German not preferred", {"en-US"}, {{"de.lproj/Localizable.strings", german}}, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    relaunch();
    install();
    mac().preferredLanguages = c.languages;
    for (const auto& [path, content] : c.stringsFiles) {
      // The part before the first slash is the language folder, "de.lproj" for
      // "de.lproj/Localizable.strings"; it is created before the file is written into it. A path
      // without a slash would become a folder itself.
      mac().disk().createDirectories(kResources + path.substr(0, path.find('/')));
      write(kResources + path, content);
    }
    EXPECT_EQ(contactSubject(), c.subject);
  }
}

TEST_F(AboutPanelAndContactMessageTest, SubjectThatBreaksTheLinkOpensNothing) {
  // "%", "[" and "]" are among the characters that stand, yet a lone "%" or a bracket in the
  // query leaves no valid URL.
  for (const char* name : {"100% Tabs", "Tabs [beta]"}) {
    SCOPED_TRACE(name);
    relaunch();
    // In the first name the "%" stands and the blank after it is encoded, giving "%%20", where the
    // first "%" begins no valid escape.
    write(kInfoPlist, infoPlist(std::string("<key>CFBundleName</key><string>") + name + "</string>"));
    EXPECT_EQ(contactSubject(), std::nullopt);
    EXPECT_THAT(openedURLs(), IsEmpty());
  }
}

}  // namespace
