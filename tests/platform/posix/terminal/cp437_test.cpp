// Code page 437 to Unicode and back.
#include "platform/posix/terminal/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, GlyphsOfControlCodesAndBlanks) {
  // clang-format off
  const struct { uint8_t byte; uint32_t codePoint; } cases[] = {
      {   0, 0x0020 },  // blank
      {   1, 0x263A },  // ☺
      {   7, 0x2022 },  // •
      {  10, 0x25D9 },  // ◙
      {  13, 0x266A },  // ♪
      {  27, 0x2190 },  // ←
      {  31, 0x25BC },  // ▼
      {  65, 0x0041 },  // A
      { 127, 0x2302 },  // ⌂
      { 128, 0x00C7 },  // Ç
      { 205, 0x2550 },  // ═
      { 225, 0x00DF },  // ß
      { 254, 0x25A0 },  // ■
      { 255, 0x00A0 },  // no-break space
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.codePoint);
  }
}

TEST(Cp437, Utf8OfEveryByteHasNoControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const Utf8Glyph glyph = Cp437ToUtf8(static_cast<uint8_t>(byte));
    ASSERT_GE(glyph.length, 1);
    for (int i = 0; i < glyph.length; ++i) {
      const uint8_t unit = static_cast<uint8_t>(glyph.bytes[i]);
      EXPECT_FALSE(unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit < 0xA0 && i == 0));
    }
  }
  const Utf8Glyph doubleLine = Cp437ToUtf8(205);
  EXPECT_EQ(std::string(doubleLine.bytes, doubleLine.length), "\xe2\x95\x90");
}

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte)), &back));
    EXPECT_EQ(back, byte);
  }
}

TEST(Cp437, CodePointsWithoutAGlyph) {
  uint8_t byte = 0;
  for (uint32_t codePoint : {0x00u, 0x1Bu, 0x7Fu, 0x80u, 0x20ACu, 0x1F600u, 0x110000u}) {
    SCOPED_TRACE(codePoint);
    EXPECT_FALSE(UnicodeToCp437(codePoint, &byte));
  }
}

}  // namespace
