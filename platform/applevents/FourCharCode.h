#pragma once
// Four-char codes: a 32-bit value whose four bytes, most significant first, are four characters.
// Blanks at the end belong to the code: "ID  " and "ask " are four characters long, and "ask"
// is no code at all (it does not compile).

#include <cstdint>
#include <string>

using FourCharCode = std::uint32_t;
using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;

constexpr FourCharCode fourCharCode(const char (&text)[5]) {
  return (FourCharCode(static_cast<unsigned char>(text[0])) << 24) |
         (FourCharCode(static_cast<unsigned char>(text[1])) << 16) |
         (FourCharCode(static_cast<unsigned char>(text[2])) << 8) |
         FourCharCode(static_cast<unsigned char>(text[3]));
}

// The code's four characters, blanks included.
std::string stringFromFourCharCode(FourCharCode code);
