// The bitmap font the notice picture is drawn with: 5x7 cells, '#' lit.
#pragma once

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

struct Glyph {
  char character;
  const char* rows[kGlyphHeight];
};

// The glyph of that character, or nullptr when the font has none.
const Glyph* FindGlyph(char character);
