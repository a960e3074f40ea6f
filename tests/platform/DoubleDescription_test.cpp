/*
 * Compares the text of a double with what is expected: the fewest digits that read back as the
 * same value, a trailing .0 on whole numbers in the fixed range, and an exponent outside it.
 */
#include "platform/foundation/DoubleDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DoubleDescriptionTest, PrintsAsThePlatformPrintsADouble) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {16, "16.0"},
      {0.05, "0.05"},
      {123.456, "123.456"},
      {100, "100.0"},
      {-16.5, "-16.5"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {1767603600.123, "1767603600.123"},
      // The fixed range ends below 1e-4 and above 2^53, on both sides of zero.
      {1e-4, "0.0001"},
      {9.99e-5, "9.99e-05"},
      {1e-5, "1e-05"},
      {-1e-5, "-1e-05"},
      {9007199254740991.0, "9007199254740991.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {-9007199254740992.0, "-9007199254740992.0"},
      {9007199254740994.0, "9.007199254740994e+15"},
      {-9007199254740994.0, "-9.007199254740994e+15"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  // The upper edge lies at 2^53, 9007199254740992, which still prints in full. Doubles are two
  // apart from there, so the next one, ending in 994, is the first to take an exponent.
  for (const auto& c : cases) EXPECT_EQ(doubleDescription(c.value), c.text) << c.text;
}

}  // namespace
