/*
 * Converts between code page 437 bytes and Unicode through one table indexed by byte, read
 * directly one way and searched the other.
 */
#include "platform/posix/terminal/cp437.h"

Utf8Glyph Cp437ToUtf8(uint8_t byte) {
  const uint32_t codePoint = kCp437Unicode[byte];
  Utf8Glyph glyph{};
  if (codePoint < 0x80) {
    glyph.bytes[0] = static_cast<char>(codePoint);
    glyph.length = 1;
  } else if (codePoint < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    glyph.length = 2;
  } else {  // every glyph lies in the Basic Multilingual Plane
    // Splits the code point into 4, 6 and 6 bits: U+2592 becomes E2 96 92.
    glyph.bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    glyph.length = 3;
  }
  return glyph;
}

bool UnicodeToCp437(uint32_t codePoint, uint8_t* byte) {
  if (codePoint >= 0x20 && codePoint < 0x7F) {
    *byte = static_cast<uint8_t>(codePoint);
    return true;
  }
  // Starts at 1, so byte 0 is never an answer. The lowest matching byte wins, and without a match
  // *byte stays untouched.
  for (int candidate = 1; candidate < 256; ++candidate) {
    if (candidate >= 0x20 && candidate < 0x7F) continue;
    if (kCp437Unicode[candidate] == codePoint) {
      *byte = static_cast<uint8_t>(candidate);
      return true;
    }
  }
  return false;
}
