// NoticePicture as built into the program is what its drawing source makes,
// and it is drawn as the pulse needs it.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <array>
#include <string>

#include "notice/picture/notice_picture.h"
#include "notice/picture/picture_drawing.h"
#include "notice/picture/picture_font.h"

namespace {

TEST(NoticePicture, IsRebuiltFromItsDrawing) {
  static uint8_t drawn[kNoticePictureSize];
  // The static array starts as zeros, and 0 is the picture's background, so without this fill a
  // pixel the drawing never writes could pass as correct.
  memset(drawn, 0xEE, sizeof drawn);
  ASSERT_TRUE(DrawNoticePicture(drawn)) << "a text holds a character the font lacks";
  // The first differing pixel ends the test, its index turned into a place in rows of 320: pixel
  // 645 is row 2, column 5.
  for (size_t i = 0; i < kNoticePictureSize; ++i) {
    ASSERT_EQ(NoticePicture[i], drawn[i]) << "row " << i / 320 << ", column " << i % 320
                                          << ": notice_picture.cpp is stale; build regenerate_notice_picture";
  }
}

// Background 0 first, then the two pulsing inks, and those two together
// outweigh all the decoration.
TEST(NoticePicture, IsMostlyThePulsingInksOnBlack) {
  std::array<size_t, 256> counts{};
  for (uint8_t index : NoticePicture) ++counts[index];
  std::array<int, 256> byCount;
  for (int i = 0; i < 256; ++i) byCount[i] = i;
  // Most frequent index first; equal counts keep the lower index in front, so the order is the
  // same on every run.
  std::stable_sort(byCount.begin(), byCount.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  EXPECT_EQ(byCount[0], 0);
  EXPECT_GT(counts[0], kNoticePictureSize / 2);
  EXPECT_EQ(byCount[1], 16);
  EXPECT_EQ(byCount[2], 3);
  const size_t decoration = kNoticePictureSize - counts[0] - counts[16] - counts[3];
  EXPECT_GT(counts[16] + counts[3], decoration);
  EXPECT_GT(decoration, 0u);
}

TEST(PictureFont, GlyphsAreFiveBy7OfDotsAndHashes) {
  // Lower case is needed for these six letters only; 'z' below stands for a character without a
  // glyph.
  for (char c : std::string(" -.!ABCDEFGHIJKLMNOPQRSTUVWXYZadenru")) {
    const Glyph* glyph = FindGlyph(c);
    ASSERT_NE(glyph, nullptr) << "'" << c << "'";
    EXPECT_EQ(glyph->character, c);
    for (const char* row : glyph->rows) {
      // The length must hold first: strspn then equals the width only if no other character occurs
      // in the row.
      ASSERT_EQ(strlen(row), static_cast<size_t>(kGlyphWidth)) << "'" << c << "'";
      EXPECT_EQ(strspn(row, ".#"), static_cast<size_t>(kGlyphWidth)) << "'" << c << "'";
    }
  }
  EXPECT_EQ(FindGlyph('z'), nullptr);
  EXPECT_EQ(FindGlyph('\0'), nullptr);
}

}  // namespace
