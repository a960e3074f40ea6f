/*
 * Hashes a table of inputs with the one-shot CC_MD5 and compares each digest, written as
 * upper-case hex, with its known value.
 */
#include "platform/crypto/CommonDigest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string md5Hex(const std::string& input) {
  unsigned char digest[CC_MD5_DIGEST_LENGTH];
  // The digest goes into the caller's buffer, and the pointer that comes back has to be that same
  // buffer.
  unsigned char* returned = CC_MD5(input.data(), static_cast<CC_LONG>(input.size()), digest);
  EXPECT_EQ(returned, digest);
  std::string hex;
  for (unsigned char byte : digest) {
    // Two hex digits and the terminating zero.
    char piece[3];
    std::snprintf(piece, sizeof piece, "%02X", byte);
    hex += piece;
  }
  return hex;
}

TEST(CommonDigestTest, MD5OfTheReferenceSuite) {
  const struct {
    // A std::string carries its own length, so the last input is hashed as three bytes and doesn't
    // stop at its embedded zero.
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      {std::string("a\0b", 3), "70350F6027BCE3713F6B76473084309B"},
  };
  for (const auto& c : cases) EXPECT_EQ(md5Hex(c.input), c.digest) << c.input;
}

}  // namespace
