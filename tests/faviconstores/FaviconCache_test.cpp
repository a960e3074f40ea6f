/*
 * Checks how many points a favicon image costs: width times height in points, cut to a whole
 * number and never below one.
 */
#include "faviconstores/FaviconCache.h"

#include <gtest/gtest.h>

#include "tests/support/IconImages.h"

namespace {

using testing_support::makePNG;

TEST(ImageCostTest, IsTheAreaInPointsTruncatedAndAtLeastOne) {
  // At 144 dpi two pixels make one point, so 33 pixels are 16.5 points.
  const struct {
    testing_support::Bytes image;
    std::size_t cost;
  } cases[] = {
      {makePNG(16, 16), 256},       {makePNG(33, 33, {}, 144), 272},  // 16.5 × 16.5 = 272.25
      {makePNG(33, 1, {}, 144), 8},                                   // 16.5 × 0.5
      {makePNG(1, 1, {}, 144), 1},                                    // 0.25
      {makePNG(3, 1, {}, 144), 1},                                    // 0.75
  };
  for (const auto& c : cases) {
    auto image = NSImage::initWithData(c.image);
    ASSERT_TRUE(image);
    EXPECT_EQ(favicon_lookup::imageCost(*image), c.cost) << image->description();
  }
}

}  // namespace
