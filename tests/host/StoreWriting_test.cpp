/*
 * Writes favicon stores for simulated browsers with host::writeStores and reads them back through
 * the same cache classes that look icons up by page URL. The StoredIcon list returned by the write
 * helper is the reference: its source paths and bytes are compared with what the caches return.
 * Besides the round trip, the tests cover how a letter icon is drawn and that a second write
 * leaves nothing of the first.
 */
#include "host/StoreWriting.h"

#include <gtest/gtest.h>

#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "faviconstores/Safari11FaviconCache.h"
#include "host/IconDrawing.h"
#include "tests/support/SimulatedMac.h"

namespace {

using host::SceneBrowser;
using host::SceneStoreEntry;
using host::StoredIcon;

// Describes an icon that is to be drawn from a colour and a letter. An empty letter is accepted
// too, as the Technology Preview entry below shows.
SceneStoreEntry made(std::string url, std::string color, std::string letter) {
  SceneStoreEntry entry;
  entry.url = std::move(url);
  entry.icon.color = std::move(color);
  entry.icon.letter = std::move(letter);
  return entry;
}

// Describes an icon whose image data is given. The test creates no icon.png: the bytes are handed
// over directly next to the name.
SceneStoreEntry fromFile(std::string url, std::vector<std::uint8_t> bytes) {
  SceneStoreEntry entry;
  entry.url = std::move(url);
  entry.icon.file = "icon.png";
  entry.icon.bytes = std::move(bytes);
  return entry;
}

SceneBrowser browser(std::string_view identifier) {
  SceneBrowser b;
  b.bundleIdentifier = std::string(identifier);
  return b;
}

class StoreWritingTest : public testing_support::SimulatedMacTest {
 protected:
  // The same vector is passed for each browser, so the indices run on: a browser's Safari 11 icons
  // come first, then its Safari 10 icons, then those of the next browser. The tests pick icons by
  // these positions.
  std::vector<StoredIcon> write(const std::vector<SceneBrowser>& browsers) {
    std::vector<StoredIcon> icons;
    for (const auto& b : browsers) EXPECT_EQ(host::writeStores(mac(), b, icons), "");
    return icons;
  }
  std::string home() { return mac().homeDirectory(); }
};

TEST_F(StoreWritingTest, TheStoreLayerFindsEveryPageInTheFilesWritten) {
  // The bytes are a real PNG of the usual icon size, so this entry can pass the same width check
  // as the drawn icons.
  const auto fileBytes = host::letterIconPNG("#123456", "F");
  SceneBrowser safari = browser(sim::kSafariBundleIdentifier);
  safari.safari11 = {made("https://www.example.com/", "#d33", "E"), made("https://www.example.com/about", "#d33", "E"),
                     made("https://news.example.net/", "#27c", "N"), fromFile("https://file.example.com/", fileBytes)};
  safari.safari10 = {made("http://old.example.org/", "#996", "O")};
  SceneBrowser preview = browser(sim::kSafariTechnologyPreviewBundleIdentifier);
  preview.safari11 = {made("https://preview.example.com/", "#000", "")};
  const auto icons = write({safari, preview});

  // Six pages give five icons because the two example.com pages share one. Indices 0 to 2 are
  // Safari's icon files, 3 is its database icon and 4 belongs to Technology Preview.
  ASSERT_EQ(icons.size(), 5u);
  // Pages with the same icon share one icon file.
  EXPECT_EQ(icons[0].urls, (std::vector<std::string>{"https://www.example.com/", "https://www.example.com/about"}));
  const std::string iconFolder = home() + "/Library/Safari/Favicon Cache/favicons/";
  for (int i : {0, 1, 2}) EXPECT_TRUE(icons[i].source.starts_with(iconFolder)) << icons[i].source;
  EXPECT_NE(icons[0].source, icons[1].source);
  EXPECT_EQ(icons[3].source, home() + "/Library/Safari/WebpageIcons.db");
  EXPECT_TRUE(icons[3].inDatabase);
  EXPECT_TRUE(icons[4].source.starts_with(home() + "/Library/SafariTechnologyPreview/Favicon Cache/favicons/"));

  auto store = safari11FaviconCache();
  ASSERT_TRUE(store);
  // Pairs each URL with the index of the icon it should lead to. The first two share index 0,
  // which proves that both pages are mapped to the shared file.
  for (const auto& [url, icon] : std::vector<std::pair<std::string, std::size_t>>{
           {"https://www.example.com/", 0}, {"https://www.example.com/about", 0}, {"https://news.example.net/", 1},
           {"https://file.example.com/", 2}}) {
    auto image = store->iconForURL(url);
    ASSERT_TRUE(image) << url;
    EXPECT_EQ(image->sourcePath(), icons[icon].source) << url;
    EXPECT_EQ(image->pixelsWide(), host::kIconPixels);
  }
  // An icon from a file is stored byte for byte.
  EXPECT_EQ(mac().disk().readFile(icons[2].source), std::string(fileBytes.begin(), fileBytes.end()));

  auto old = safari10FaviconCache();
  ASSERT_TRUE(old);
  auto blob = old->iconForURL("http://old.example.org/", false);
  ASSERT_TRUE(blob);
  // An image from the database is built from stored bytes and has no file path, so it is
  // identified by its decoded pixels instead.
  EXPECT_FALSE(blob->sourcePath());
  EXPECT_EQ(blob->rgbaPixels(), NSImage::initWithData(icons[3].bytes)->rgbaPixels());

  // Each flavour has its own store.
  auto technologyPreview = safari11TechnologyPreviewFaviconCache();
  // The lookups go both ways: each store knows its own page and returns nothing for a page of the
  // other.
  ASSERT_TRUE(technologyPreview);
  EXPECT_TRUE(technologyPreview->iconForURL("https://preview.example.com/"));
  EXPECT_FALSE(technologyPreview->iconForURL("https://www.example.com/"));
  EXPECT_FALSE(store->iconForURL("https://preview.example.com/"));
}

TEST_F(StoreWritingTest, ALetterIconIsItsColourWithTheLetterInTheMiddle) {
  auto image = NSImage::initWithData(host::letterIconPNG("#d33", "E"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().width, host::kIconPixels);
  const auto& p = image->rgbaPixels();
  auto pixel = [&](int x, int y) {
    // Pixels are stored row by row with four bytes each. In an image 32 pixels wide, pixel (1, 2)
    // would start at byte (2 * 32 + 1) * 4 = 260.
    const std::size_t i = (static_cast<std::size_t>(y) * image->pixelsWide() + x) * 4;
    return std::vector<std::uint8_t>(p.begin() + i, p.begin() + i + 4);
  };
  // Each digit of the short colour form is doubled, so #d33 becomes dd 33 33, with full opacity
  // added. The corner is far enough from the letter to show the plain background.
  EXPECT_EQ(pixel(0, 0), (std::vector<std::uint8_t>{0xdd, 0x33, 0x33, 0xff}));
  // The letter's vertical stroke lies left of the middle of an "E".
  bool inked = false;
  // Looks along the middle row for a pixel that differs from the background. One is enough, so the
  // test does not depend on the exact shape of the glyph.
  for (int x = 8; x < 16; ++x) inked = inked || pixel(x, host::kIconPixels / 2) != pixel(0, 0);
  EXPECT_TRUE(inked);
}

TEST_F(StoreWritingTest, WritingAgainReplacesTheStoresOfAnEarlierRun) {
  SceneBrowser first = browser(sim::kSafariBundleIdentifier);
  first.safari11 = {made("https://gone.example.com/", "#111", "G")};
  first.safari10 = {made("http://gone.example.org/", "#111", "G")};
  // The returned icons are not needed; this run only leaves files and a database behind for the
  // next one to replace.
  write({first});
  SceneBrowser second = browser(sim::kSafariBundleIdentifier);
  // The first URL is the same as before but with another icon, so a leftover mapping would show up
  // as the wrong image. The second URL is new.
  second.safari11 = {made("https://gone.example.com/", "#222", "H"), made("https://new.example.com/", "#333", "N")};
  second.safari10 = {made("http://gone.example.org/", "#222", "H")};
  const auto icons = write({second});

  auto store = safari11FaviconCache();
  ASSERT_TRUE(store);
  auto image = store->iconForURL("https://gone.example.com/");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->sourcePath(), icons[0].source);
  auto blob = safari10FaviconCache()->iconForURL("http://gone.example.org/", false);
  ASSERT_TRUE(blob);
  // Index 2 is the database icon, after the two icon files at 0 and 1. Equal pixels show that the
  // old row for this URL no longer wins.
  EXPECT_EQ(blob->rgbaPixels(), NSImage::initWithData(icons[2].bytes)->rgbaPixels());
  // Only the second run's icon files are left.
  std::size_t files = 0;
  // The simulated path is translated to one on the real disk, which std::filesystem can list. A
  // file left from the first run would make the count three.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
           mac().disk().hostPath(home() + "/Library/Safari/Favicon Cache/favicons"))) {
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

}  // namespace
