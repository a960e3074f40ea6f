/*
 * Checks that PNG, JPEG, BMP, TIFF, GIF and ICO bytes decode to the right pixels and point size,
 * and that damaged, oversized or costly input yields no image. Tests build bytes in memory, cut
 * them or rewrite chosen header fields with small helpers, and pass them to NSImage::initWithData.
 * Some also call the graphics_detail header checks directly, which tells a refusal made before
 * decoding from a failure of the decoder itself. The file tests first write to the simulated Mac's
 * disk and then load by path.
 */
#include "platform/graphics/NSImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <regex>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/IcoDirectory.h"
#include "platform/graphics/ImageHeader.h"
#include "tests/support/IconImages.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing_support::Bytes;
using testing_support::Colour;
using testing_support::IcoEntry;
using testing_support::makeICO;
using testing_support::makeImage;
using testing_support::makePNG;

// Each colour fills a different channel, so a decoder that swapped red and blue or shifted the
// channels would fail the pixel comparisons.
constexpr Colour red{0xff, 0x00, 0x00, 0xff};
constexpr Colour green{0x00, 0xff, 0x00, 0xff};
constexpr Colour blue{0x00, 0x00, 0xff, 0xff};

// Works on its own copy, so the caller's image stays whole for further cases. keep must not exceed
// the size, because resize would then pad with zeros instead of cutting.
Bytes truncated(Bytes bytes, std::size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// The pixel at (x, y) from the top left, as RGBA.
std::array<std::uint8_t, 4> pixelAt(const NSImage& image, int x, int y) {
  // Rows are packed without padding, four bytes a pixel: in a 16-pixel-wide image, (8, 8) starts
  // at (8 * 16 + 8) * 4 = 544. There is no bounds check, so callers must first know that the image
  // has the pixel.
  const auto* p =
      image.rgbaPixels().data() + (static_cast<std::size_t>(y) * image.pixelsWide() + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
std::array<std::uint8_t, 4> rgba(Colour c) { return {c.red, c.green, c.blue, c.alpha}; }

TEST(NSImageTest, DecodesEachFormatWithItsSizeInPointsAndItsPixels) {
  const struct {
    const char* name;
    Bytes bytes;
    // Points are pixels * 72 / dpi when the file states a resolution: 32 pixels at 144 dpi give 16
    // points, and 33 give 16.5, so the size must not be rounded to whole points. Without a stated
    // resolution one pixel is one point.
    NSSize size;
    int pixels;  // wide and high
    const char* format;
    Colour colour;
  } cases[] = {
      {"png", makePNG(16, 16, red), {16, 16}, 16, "png", red},
      {"png at 144 dpi", makePNG(32, 32, red, 144), {16, 16}, 32, "png", red},
      {"png at 72 dpi", makePNG(20, 20, red, 72), {20, 20}, 20, "png", red},
      {"png at 144 dpi, odd size", makePNG(33, 33, red, 144), {16.5, 16.5}, 33, "png", red},
      {"jpeg", makeImage("jpeg", 24, 24, blue), {24, 24}, 24, "jpeg", blue},
      {"bmp", makeImage("bmp", 10, 10, green), {10, 10}, 10, "bmp", green},
      {"tiff", makeImage("tiff", 12, 12, red), {12, 12}, 12, "tiff", red},
      {"gif", testing_support::makeGIF(), {1, 1}, 1, "gif", red},
      {"ico, bitmap entry", makeImage("ico", 16, 16, green), {16, 16}, 16, "ico", green},
      {"ico, png entry", makeICO({{32, 32, 32, makePNG(32, 32, blue)}}), {32, 32}, 32, "ico", blue},
      // A PNG entry is decoded as the ICO's entry: no stated resolution applies.
      {"ico, png entry at 144 dpi",
       makeICO({{32, 32, 32, makePNG(32, 32, blue, 144)}}),
       {32, 32},
       32,
       "ico",
       blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = NSImage::initWithData(c.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), c.size);
    EXPECT_EQ(image->pixelsWide(), c.pixels);
    EXPECT_EQ(image->pixelsHigh(), c.pixels);
    // Must be an ASSERT: pixelAt below reads through a raw pointer and relies on the buffer having
    // its full length.
    ASSERT_EQ(image->rgbaPixels().size(), static_cast<std::size_t>(c.pixels * c.pixels * 4));
    const auto expected = rgba(c.colour);
    const auto centre = pixelAt(*image, c.pixels / 2, c.pixels / 2);
    for (int channel = 0; channel < 4; ++channel) {
      EXPECT_NEAR(centre[channel], expected[channel], 8) << "channel " << channel;  // jpeg is lossy
    }
    EXPECT_NE(image->description().find(std::string("Format=") + c.format), std::string::npos);
    // Bytes in memory come from no path; only the image loaded from a file further down is
    // expected to have one.
    EXPECT_FALSE(image->sourcePath());
  }
}

TEST(NSImageTest, AnIcoGivesItsLargestEntryWhateverItHolds) {
  const Bytes small = makePNG(16, 16, red);
  const struct {
    const char* name;
    // Each entry gives width, height and bit depth as the directory states them, then the data.
    // Size decides first, then depth, then the earlier position, and the order of the table's
    // entries varies so that neither the first nor the last wins by chance.
    std::vector<IcoEntry> entries;
    int pixels;
    Colour colour;
  } cases[] = {
      {"png entry largest",
       {{16, 16, 32, testing_support::bitmapEntryData(16, 16, red)},
        {48, 48, 32, makePNG(48, 48, blue)},
        {32, 32, 32, testing_support::bitmapEntryData(32, 32, green)}},
       48,
       blue},
      {"bitmap entry largest, after png entries",
       {{16, 16, 32, small}, {32, 32, 32, testing_support::bitmapEntryData(32, 32, green)}},
       32,
       green},
      {"256 is written as 0",
       {{16, 16, 32, small}, {0, 0, 32, makePNG(256, 256, blue)}},
       256,
       blue},
      {"the deeper of equal sizes",
       {{16, 16, 8, makePNG(16, 16, red)}, {16, 16, 32, makePNG(16, 16, green)}},
       16,
       green},
      {"the first of equals",
       {{16, 16, 32, makePNG(16, 16, red)}, {16, 16, 32, makePNG(16, 16, green)}},
       16,
       red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = NSImage::initWithData(makeICO(c.entries));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelsWide(), c.pixels);
    EXPECT_EQ(image->size(), (NSSize{double(c.pixels), double(c.pixels)}));
    // Compared exactly, unlike the format test with its tolerance, because PNG and plain bitmap
    // entries lose nothing.
    EXPECT_EQ(pixelAt(*image, c.pixels / 2, c.pixels / 2), rgba(c.colour));
  }
}

TEST(NSImageTest, AnIcoEntryOutsideTheFileIsPassedOver) {
  Bytes ico = makeICO({{16, 16, 32, makePNG(16, 16, red)}, {64, 64, 32, makePNG(64, 64, blue)}});
  // Point the larger entry past the end of the file.
  const std::size_t sizeField = 6 + 16 + 8;
  // sizeField is 30: 6 bytes of ICO header, the first 16-byte directory entry, then 8 bytes into
  // the second, where its data length begins. The fields are little-endian, so byte 3 is the
  // highest, and 0x7f there claims over 2 GB. The smaller entry must then be chosen instead of the
  // whole file failing.
  ico[sizeField + 3] = 0x7f;
  auto image = NSImage::initWithData(ico);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelsWide(), 16);
}

TEST(NSImageTest, BytesThatMakeNoWholeImageMakeNothing) {
  // The fixed seed makes the noise the same in every run. Both noisy inputs draw from this one
  // generator, so moving or adding a draw changes the bytes that follow.
  std::mt19937 random(7);
  Bytes noise(4096);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  const Bytes png = makePNG(16, 16);
  Bytes icoWithoutEntries = {0, 0, 1, 0, 0, 0};
  // The header promises two entries, which need 32 bytes of directory, but only 4 follow. Reading
  // the directory without checking the length would run past the end.
  Bytes icoWithShortDirectory = {0, 0, 1, 0, 2, 0, 16, 16, 0, 0};
  Bytes icoBadOffset = makeICO({{16, 16, 32, png}});
  // Byte 18 is the low byte of the first entry's data offset, after the 6-byte header and 12 bytes
  // of the entry.
  icoBadOffset[6 + 12] = 0;  // the data would start inside the directory
  Bytes noisyPNG = png;
  // The PNG signature and header chunk take 8 + 25 = 33 bytes, so starting at 40 keeps the
  // dimensions readable. The image has to fail on its later content, not on its header.
  for (std::size_t i = 40; i < noisyPNG.size(); ++i)
    noisyPNG[i] = static_cast<std::uint8_t>(random());

  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"zero bytes", {}},
      {"random bytes", noise},
      {"a png cut in half", truncated(png, png.size() / 2)},
      {"a png cut among its rows", truncated(testing_support::makeNoise("png", 32, 32), 2000)},
      {"a bmp cut among its rows", truncated(testing_support::makeNoise("bmp", 32, 32), 2000)},
      {"a png signature alone", truncated(png, 8)},
      {"a png with noise after its header", noisyPNG},
      {"a gif header alone", truncated(testing_support::makeGIF(), 13)},
      {"a jpeg cut short", truncated(makeImage("jpeg", 16, 16), 40)},
      {"a bmp cut short", truncated(makeImage("bmp", 16, 16), 30)},
      {"a tiff header alone", truncated(makeImage("tiff", 16, 16), 8)},
      {"an ico without entries", icoWithoutEntries},
      {"an ico whose directory is cut short", icoWithShortDirectory},
      {"an ico whose entry starts in the directory", icoBadOffset},
      {"an ico whose png entry is cut short", makeICO({{16, 16, 32, truncated(png, 30)}})},
      {"an ico whose bitmap entry is noise",
       makeICO({{16, 16, 32, Bytes(noise.begin(), noise.begin() + 200)}})},
      {"text", Bytes{'<', 's', 'v', 'g', '/', '>'}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(NSImage::initWithData(c.bytes)) << c.name;
  }
}

// A header's 16- or 32-bit little-endian field, rewritten.
Bytes withLittle(Bytes bytes, std::size_t at, std::uint32_t value, int count) {
  // Writes the lowest byte first: 8193 is 0x2001 and becomes 01 20. A negative argument wraps to
  // its two's complement, so -8193 becomes ff df ff ff, which a BMP reads as a height with its
  // rows stored top to bottom. The caller must keep at + count within the bytes.
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// A JPEG with bytes that belong to no segment between its first segment (JFIF, 18 bytes after
// the start marker) and the next marker: the decoder passes over them.
Bytes withStrayBytes(Bytes jpeg) {
  // The inserted ff 00 is not a marker, so a scan that stops at any ff would lose its place here.
  // The size check has to step over it as the decoder does and still find the frame header.
  jpeg.insert(jpeg.begin() + 2 + 18, {0x12, 0xff, 0x00, 0x34});
  return jpeg;
}

TEST(NSImageTest, AnImageLargerThanTheLimitIsRefusedAndOneAtTheLimitDecodes) {
  const Bytes gif = testing_support::makeGIF();  // a 1x1 frame; the header names the screen
  // The limit is tried from both sides, 8192 and 8193, in each format. The 4097 by 4097 screen is
  // within the limit on each side but has 16,785,409 pixels, so the total is limited too. The ICO
  // cases state small sizes in the directory while the entry's own header is too wide, so the
  // directory alone must not be believed.
  const struct {
    const char* name;
    Bytes bytes;
    bool decodes;
  } cases[] = {
      {"png 8192 wide", makePNG(8192, 1), true},
      {"png 8193 wide", makePNG(8193, 1), false},
      {"png 8193 high", makePNG(1, 8193), false},
      {"bmp 8192 wide", makeImage("bmp", 8192, 1), true},
      {"bmp 8193 wide", makeImage("bmp", 8193, 1), false},
      {"bmp 8193 high, rows top to bottom", withLittle(makeImage("bmp", 1, 8193), 22, -8193, 4), false},
      {"jpeg 8192 wide", makeImage("jpeg", 8192, 1), true},
      {"jpeg 8193 wide", makeImage("jpeg", 8193, 1), false},
      {"jpeg 8192 wide after stray bytes", withStrayBytes(makeImage("jpeg", 8192, 1)), true},
      {"jpeg 8193 wide after stray bytes", withStrayBytes(makeImage("jpeg", 8193, 1)), false},
      {"tiff 8192 high", makeImage("tiff", 1, 8192), true},
      {"tiff 8193 high", makeImage("tiff", 1, 8193), false},
      {"gif screen 8192 wide", withLittle(gif, 6, 8192, 2), true},
      {"gif screen 8193 wide", withLittle(gif, 6, 8193, 2), false},
      {"gif screen of 4097 by 4097, past the pixel count", withLittle(withLittle(gif, 6, 4097, 2), 8, 4097, 2), false},
      {"ico with a png entry 8193 wide", makeICO({{0, 1, 32, makePNG(8193, 1)}}), false},
      {"ico whose bitmap entry's header says 9000 wide",
       makeICO({{16, 16, 32, withLittle(testing_support::bitmapEntryData(16, 16), 4, 9000, 4)}}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NSImage::initWithData(c.bytes) != nullptr, c.decodes) << c.name;
  }
}

TEST(NSImageTest, ABitmapWhoseHeaderAsksForGigabytesIsRefusedBeforeDecoding) {
  // As damaged in the wild: a length the bitmap decoder would allocate before it finds the file
  // too short.
  const Bytes bmp = makeImage("bmp", 4, 4);
  // In a BMP file, offset 10 holds where the pixels start, 14 the length of the information header
  // and 14 + 32 the number of colours. An ICO's bitmap entry has no 14-byte file header, so there
  // the colour count is at 32.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"information header of 1.5 GB", withLittle(bmp, 14, 0x5c5c5c5c, 4)},
      {"information header one byte longer than the longest", withLittle(bmp, 14, 125, 4)},
      {"pixels starting 570 MB in", withLittle(bmp, 10, 0x22000036, 4)},
      {"pixels starting one byte past the end", withLittle(bmp, 10, static_cast<std::uint32_t>(bmp.size() + 1), 4)},
      {"a table of 65537 colours", withLittle(bmp, 14 + 32, 65537, 4)},
      {"an ico entry with a table of 4 G colours",
       makeICO({{16, 16, 32, withLittle(testing_support::bitmapEntryData(16, 16), 32, 0xffffffcf, 4)}})},
  };
  // The unchanged bitmap must pass; otherwise the refusals below could come from something other
  // than the one rewritten field.
  EXPECT_TRUE(graphics_detail::headerIsSafeToDecode(bmp, "bmp"));
  for (const auto& c : cases) {
    // The two forms need different checks, because the entry's bytes begin directly with the
    // information header. The entry itself must still be found: its directory is sound and only
    // the bitmap inside is damaged.
    if (graphics_detail::looksLikeIco(c.bytes)) {
      auto entry = graphics_detail::largestIcoEntry(c.bytes);
      ASSERT_TRUE(entry) << c.name;
      EXPECT_FALSE(graphics_detail::icoBitmapHeaderIsSafeToDecode(entry->bytes)) << c.name;
    } else {
      EXPECT_FALSE(graphics_detail::headerIsSafeToDecode(c.bytes, "bmp")) << c.name;
    }
    EXPECT_FALSE(NSImage::initWithData(c.bytes)) << c.name;
  }
}

// The first start-of-frame marker of a JPEG, rewritten.
Bytes withFrameMarker(Bytes jpeg, std::uint8_t marker) {
  const std::uint8_t baseline[] = {0xff, 0xc0};
  // The input must contain the baseline marker ff c0, as search would otherwise return the end and
  // there would be nothing to rewrite. Only the marker changes, so the segment's length and
  // dimensions stay valid.
  auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(baseline), std::end(baseline));
  at[1] = marker;
  return jpeg;
}

TEST(NSImageTest, AnArithmeticCodedJpegIsRefusedBeforeDecoding) {
  // Damaged as found: arithmetic-coded data on which the decoder never returns.
  const Bytes spinning = {
      0xff, 0xd8, 0xff, 0xe0, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x0f, 0x06,
      0x05, 0x0a, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c,
      0x19, 0xe4, 0xec, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x15, 0x9b, 0x1d, 0x1a, 0x1c, 0x1c, 0x20, 0x24,
      0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x38, 0x29, 0x2c, 0x30, 0x31, 0x34, 0x34,
      0x34, 0x1f, 0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01,
      0x09, 0x09, 0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x25, 0x21, 0x1c, 0x1d, 0x1a,
      0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x29, 0x2c, 0x30, 0x31, 0x34,
      0x34, 0x24, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0xe5, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb,
      0x00, 0x43, 0x01, 0x09, 0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x25, 0x21, 0x1c,
      0xff, 0xc9, 0x00, 0x11, 0x08, 0x03, 0xff, 0x00, 0x08, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
      0x03, 0x11, 0x01, 0xea, 0xfa, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11,
      0x00, 0x3f, 0xd9,
  };
  // If the refusal came only after decoding had begun, this line would hang instead of failing.
  EXPECT_FALSE(NSImage::initWithData(spinning));

  const Bytes jpeg = makeImage("jpeg", 8, 8);
  // These are the arithmetic-coded frame types. 0xcc is left out because it marks a table of
  // coding conditions, not a frame. The loop after this one makes sure that the Huffman-coded
  // baseline, extended and progressive frames still pass.
  for (std::uint8_t marker : {0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf}) {
    EXPECT_FALSE(graphics_detail::headerIsSafeToDecode(withFrameMarker(jpeg, marker), "jpeg")) << int{marker};
  }
  for (std::uint8_t marker : {0xc0, 0xc1, 0xc2}) {
    EXPECT_TRUE(graphics_detail::headerIsSafeToDecode(withFrameMarker(jpeg, marker), "jpeg")) << int{marker};
  }
}

TEST(NSImageTest, AHeaderCutShortIsLeftToTheDecoder) {
  // A true result from the header check means only that it found no reason to refuse, not that the
  // image is whole. With too few bytes to read the dimensions it lets the data through, and the
  // decoder then has to reject it.
  const struct {
    const char* format;
    Bytes bytes;
  } cases[] = {
      {"png", truncated(makePNG(16, 16), 20)},
      {"gif", truncated(testing_support::makeGIF(), 8)},
      {"jpeg", truncated(makeImage("jpeg", 16, 16), 30)},
      {"bmp", truncated(makeImage("bmp", 16, 16), 12)},
      {"tiff", truncated(makeImage("tiff", 16, 16), 10)},
      {"jpeg whose segment length runs past the end", withLittle(truncated(makeImage("jpeg", 16, 16), 8), 4, 0xffff, 2)},
  };
  for (const auto& c : cases) {
    // Keeps the text up to the first space, so the label "jpeg whose segment length runs past the
    // end" is passed as the format "jpeg".
    std::string format(c.format, std::strcspn(c.format, " "));
    EXPECT_TRUE(graphics_detail::headerIsSafeToDecode(c.bytes, format)) << c.format;
    EXPECT_FALSE(NSImage::initWithData(c.bytes)) << c.format;
  }
}

class NSImageFileTest : public testing_support::SimulatedMacTest {
 protected:
  void write(const std::string& path, const Bytes& bytes) {
    // Building the string from iterators keeps zero bytes, which image data contains; a C string
    // would end at the first one.
    mac().disk().writeFileAtomically(path, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(NSImageFileTest, ReadsAFileByItsMacPathThroughTheCountedDisk) {
  // The name has no extension, so the format can be recognised only from the bytes.
  const std::string path = "/Users/alex/Pictures/icon";
  write(path, makePNG(32, 32, green, 144));
  auto image = NSImage::initWithContentsOfFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (NSSize{16, 16}));
  EXPECT_EQ(image->sourcePath(), path);
  // The whole load may read the file once; probing the format and then reading again would count
  // 2.
  EXPECT_EQ(mac().disk().readCount(path), 1u);
}

TEST_F(NSImageFileTest, AMissingFileAFolderOrAFileThatIsNoImageMakesNothing) {
  // The folder carries an image's extension, so a check of the name alone would not exclude it.
  mac().disk().createDirectories("/Users/alex/folder.png");
  write("/Users/alex/empty.png", {});
  write("/Users/alex/short.png", truncated(makePNG(16, 16), 50));
  for (const char* path : {"/Users/alex/missing.png", "/Users/alex/folder.png",
                           "/Users/alex/empty.png", "/Users/alex/short.png"}) {
    EXPECT_FALSE(NSImage::initWithContentsOfFile(path)) << path;
  }
}

TEST(NSImageDescriptionTest, NamesTheClassTheSizeAndTheRepresentation) {
  const std::string hex = "0x[0-9a-f]+";
  const struct {
    Bytes bytes;
    std::string size;
    std::string rest;
  } cases[] = {
      {makePNG(16, 16), "\\{16, 16\\}", "Pixels=16x16 Alpha=YES Planar=NO Format=png"},
      {makePNG(33, 33, {}, 144), "\\{16.5, 16.5\\}", "Pixels=33x33 Alpha=YES Planar=NO Format=png"},
      {makeImage("jpeg", 8, 8), "\\{8, 8\\}", "Pixels=8x8 Alpha=NO Planar=NO Format=jpeg"},
  };
  for (const auto& c : cases) {
    auto image = NSImage::initWithData(c.bytes);
    ASSERT_TRUE(image);
    // Addresses differ from run to run, so they are matched by pattern and the rest literally. The
    // size appears twice, for the image and for its representation, and its braces are escaped in
    // the table because it is spliced into the pattern. BPP stays 32 even for a JPEG, which has no
    // alpha.
    const std::regex shape("<NSImage " + hex + " Size=" + c.size +
                           " RepProvider=<NSImageArrayRepProvider: " + hex +
                           ", reps:1> Reps=\\(NSBitmapImageRep " + hex + " Size=" + c.size +
                           " BPS=8 BPP=32 " + c.rest + "\\)>");
    EXPECT_TRUE(std::regex_match(image->description(), shape)) << image->description();
  }
}

}  // namespace
