#include "notice/picture/picture_drawing.h"

#include "notice/picture/picture_font.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Palette indices. 16 and 3 pulse; the others keep the VGA default colours.
// clang-format off
constexpr uint8_t kBackground = 0;   // black
constexpr uint8_t kNameInk    = 16;  // pulses white to black
constexpr uint8_t kNoticeInk  = 3;   // pulses black to dark grey
constexpr uint8_t kFrameInk   = 9;   // light blue
constexpr uint8_t kNoteInk    = 44;  // yellow
constexpr uint8_t kRainbowFirst = 32;  // 32..55: the hue ring, blue round to blue
constexpr int     kRainbowCount = 24;
// clang-format on

constexpr const char* kName = "TuneYard";
constexpr const char* kNoticeLines[] = {"MODULE MUSIC SHELL", "PRESS ANY KEY"};

// A pair of beamed eighth notes, '#' lit.
constexpr int kNoteWidth = 9;
constexpr int kNoteHeight = 10;
// clang-format off
constexpr const char* kNote[kNoteHeight] = {
  "..#######",
  "..#######",
  "..#.....#",
  "..#.....#",
  "..#.....#",
  "..#.....#",
  ".##...###",
  "###..####",
  "###..####",
  ".#....##.",
};
// clang-format on

void FillRectangle(uint8_t* pixels, int left, int top, int width, int height, uint8_t index) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) pixels[y * kWidth + x] = index;
  }
}

void DrawOutline(uint8_t* pixels, int inset, int thickness, uint8_t index) {
  const int width = kWidth - 2 * inset;
  const int height = kHeight - 2 * inset;
  FillRectangle(pixels, inset, inset, width, thickness, index);
  FillRectangle(pixels, inset, kHeight - inset - thickness, width, thickness, index);
  FillRectangle(pixels, inset, inset, thickness, height, index);
  FillRectangle(pixels, kWidth - inset - thickness, inset, thickness, height, index);
}

// Each lit cell of the bitmap becomes a scale x scale square.
void DrawBitmap(uint8_t* pixels, const char* const* rows, int columns, int lines, int left, int top, int scale,
                uint8_t index) {
  for (int row = 0; row < lines; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (rows[row][column] != '#') continue;
      FillRectangle(pixels, left + column * scale, top + row * scale, scale, scale, index);
    }
  }
}

int TextLength(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Glyphs advance by one cell plus one column of space; no space after the last.
int TextWidth(const char* text, int scale) { return (TextLength(text) * (kGlyphWidth + 1) - 1) * scale; }

// Draws the text centred across the picture; its top at row top.
bool DrawCentredText(uint8_t* pixels, const char* text, int top, int scale, uint8_t index) {
  int left = (kWidth - TextWidth(text, scale)) / 2;
  for (const char* c = text; *c != '\0'; ++c) {
    const Glyph* glyph = FindGlyph(*c);
    if (glyph == nullptr) return false;
    DrawBitmap(pixels, glyph->rows, kGlyphWidth, kGlyphHeight, left, top, scale, index);
    left += (kGlyphWidth + 1) * scale;
  }
  return true;
}

// A bar under the name running once round the hue ring, left to right.
void DrawRainbow(uint8_t* pixels, int left, int top, int width, int height) {
  for (int x = 0; x < width; ++x) {
    const uint8_t index = static_cast<uint8_t>(kRainbowFirst + x * kRainbowCount / width);
    FillRectangle(pixels, left + x, top, 1, height, index);
  }
}

}  // namespace

bool DrawNoticePicture(uint8_t* pixels) {
  constexpr int kNameScale = 5;
  constexpr int kNameTop = 40;
  constexpr int kNoticeScale = 2;
  constexpr int kNoticeTops[] = {108, 150};
  constexpr int kNoteScale = 2;

  FillRectangle(pixels, 0, 0, kWidth, kHeight, kBackground);
  DrawOutline(pixels, 5, 1, kFrameInk);

  bool drawn = DrawCentredText(pixels, kName, kNameTop, kNameScale, kNameInk);
  const int nameWidth = TextWidth(kName, kNameScale);
  const int nameLeft = (kWidth - nameWidth) / 2;
  DrawRainbow(pixels, nameLeft, kNameTop + kGlyphHeight * kNameScale + 9, nameWidth, 3);

  const int noteTop = kNameTop + (kGlyphHeight * kNameScale - kNoteHeight * kNoteScale) / 2;
  const int noteMargin = (nameLeft - kNoteWidth * kNoteScale) / 2;
  DrawBitmap(pixels, kNote, kNoteWidth, kNoteHeight, noteMargin, noteTop, kNoteScale, kNoteInk);
  DrawBitmap(pixels, kNote, kNoteWidth, kNoteHeight, kWidth - noteMargin - kNoteWidth * kNoteScale, noteTop, kNoteScale,
             kNoteInk);

  for (int line = 0; line < 2; ++line) {
    drawn = DrawCentredText(pixels, kNoticeLines[line], kNoticeTops[line], kNoticeScale, kNoticeInk) && drawn;
  }
  return drawn;
}
