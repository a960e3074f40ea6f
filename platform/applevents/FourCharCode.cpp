/*
 * Unpacks a code into text, most significant byte first, with shifts of 24, 16, 8 and 0.
 */
#include "platform/applevents/FourCharCode.h"

std::string stringFromFourCharCode(FourCharCode code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}
