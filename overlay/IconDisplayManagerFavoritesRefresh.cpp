// The Favorites-bar refresh: a 12×12 icon at the left edge of every bookmark button whose help
// text (the bookmark's address) has an icon in the stores. It runs from the main queue after the
// tab refresh that queued it, and logs its own messages.

#include <string>
#include <string_view>
#include <vector>

#include "bridges/AccessibilityHelpers.h"
#include "bridges/UIElementUtilities.h"
#include "overlay/BarElements.h"
#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/CanonicalMatching.h"
#include "platform/foundation/CharacterSetTrimming.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/TextListDescription.h"
#include "platform/graphics/RectDescription.h"
#include "platform/services/ReportingClient.h"

namespace {

// Safari's bar is far lower than this; a taller group is some other part of the window.
constexpr CGFloat favoritesBarMaximumHeight = 30.0;
constexpr CGFloat iconOffsetX = -6.0;
constexpr CGFloat iconOffsetY = 3.0;
constexpr CGFloat iconSide = 12.0;
constexpr char32_t leftToRightMark = 0x200E;

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The address as the stores bind it. Safari shows some help texts with white space or a
// direction mark around them and without a scheme, and writes a shortened part as "…", which
// becomes a wildcard; a literal "*" is escaped first so it stays literal.
std::string lookupKey(const std::string& trimmedHelp) {
  // Only ASCII letters lower-case to the letters of "http", so lowering those is enough; the
  // test is the platform's "begins with", so a "p" with an accent on it is no "p".
  std::string lowered = trimmedHelp;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const bool hasScheme = canonicallyHasPrefix(lowered, "http");
  std::string key = hasScheme ? trimmedHelp : "http://" + trimmedHelp;
  replaceAll(key, "*", "[*]");
  replaceAll(key, "\u2026", "*");
  return key;
}

AXUIElementRef findFavoritesBar(const std::vector<AXUIElementRef>& windowChildren,
                                const std::set<std::string>& names) {
  for (const auto& child : windowChildren) {
    if (textAttribute(NSAccessibilityRoleAttribute, child) == NSAccessibilityGroupRole &&
        UIElementUtilities::sizeOfUIElement(child).height <= favoritesBarMaximumHeight) {
      return child;
    }
  }
  return firstWithDescriptionPrefix(windowChildren, names);
}

}  // namespace

void IconDisplayManager::refreshBookmarkFavicons(
    const std::shared_ptr<OverlayViewController>& overlayViewController,
    const std::vector<AXUIElementRef>& windowChildren, const ASSFApplication::Ref& /*applescriptApp*/) {
  overlayViewController->removeBookmarkIconViews();
  const NSInteger logVerbosity = NSUserDefaults::standardUserDefaults().integerForKey("logVerbosity");
  std::vector<std::string> logMessages;

  auto window =
      overlayViewController->isViewLoaded() ? overlayViewController->view()->window() : nullptr;
  auto bar = window ? findFavoritesBar(windowChildren, favoritesBarStringLocalizations) : nullptr;
  if (!bar) {
    ReportingClient::logUsageEvent("IconDisplayManager.favoritesBarNotFound");
    logMessages.push_back(
        "refreshBookmarkFavicons favorites bar not found, favoritesBarStringLocalizations = " +
        textListDescription(favoritesBarStringLocalizations));
  } else {
    const NSRect barFrame = UIElementUtilities::frameOfUIElement(bar);
    overlayViewController->favoritesBarFrame = barFrame;
    const auto container = overlayViewController->bookmarkIconContainer();
    int drawn = 0;
    for (const auto& button : children(bar)) {
      auto help = textAttribute(NSAccessibilityHelpAttribute, button);
      if (!help) {
        if (logVerbosity >= 2) {
          logMessages.push_back("refreshBookmarkFavicons bookmark '" +
                                textAttribute(NSAccessibilityTitleAttribute, button).value_or("(nil)") +
                                "' does not have a help string");
        }
        continue;
      }
      if (logVerbosity >= 2) logMessages.push_back("refreshBookmarkFavicons help string = '" + *help + "'");

      const std::string text = stringByTrimmingCharacters(*help, [](char32_t c) {
        return c == leftToRightMark || isWhitespaceOrNewlineCharacter(c);
      });
      if (text.empty()) {
        logMessages.push_back("refreshBookmarkFavicons help string is empty");
        continue;
      }

      // The key is escaped here, so no store may escape it again.
      const std::string key = lookupKey(text);
      std::shared_ptr<NSImage> image;
      for (const auto& store : faviconCaches) {
        if ((image = store->iconForURL(key, true))) break;
      }
      if (!image) {
        logMessages.push_back("refreshBookmarkFavicons no image found");
        continue;
      }
      if (logVerbosity >= 2) {
        logMessages.push_back("refreshBookmarkFavicons image = '" + image->description() + "'");
      }

      const NSRect buttonFrame = UIElementUtilities::frameOfUIElement(button);
      const NSRect rect = CGRectMake(buttonFrame.origin.x + iconOffsetX,
                                     buttonFrame.origin.y + iconOffsetY, iconSide, iconSide);
      if (logVerbosity >= 2) {
        logMessages.push_back("refreshBookmarkFavicons targetRectOnScreen = '" +
                              rectDescription(rect) + "'");
      }
      if (CGRectGetMaxX(rect) > CGRectGetMaxX(barFrame)) {
        logMessages.push_back("refreshBookmarkFavicons icon exceeds window bounds");
        continue;
      }

      std::shared_ptr<NSImageView> imageView;
      auto& pool = overlayViewController->bookmarkImageViewCache;
      if (!pool.empty()) {
        imageView = pool.back();
        pool.pop_back();
      } else {
        imageView = std::make_shared<NSImageView>();
      }
      imageView->setFrame(window->convertRectFromScreen(rect));
      imageView->setImage(image);
      if (container) container->addSubview(imageView);
      ++drawn;
    }
    logMessages.push_back("refreshBookmarkFavicons done with " + std::to_string(drawn) +
                          " favorites drawn");
  }

  if (logVerbosity >= 1) {
    for (const auto& message : logMessages) NSLog("%@", message);
  }
}
