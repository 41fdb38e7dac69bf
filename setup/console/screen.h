// The 80x25 cell screen of the text console, as the console keeps it and the
// platform presents it.
#pragma once

#include <stdint.h>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// TextAttribute: bits 0-3 foreground, bits 4-6 background, bit 7 blink;
// colours numbered as in the CGA text palette (0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms).
using TextAttribute = uint8_t;

constexpr TextAttribute kAttributeForegroundMask = 0x0F;
constexpr TextAttribute kAttributeBackgroundMask = 0x70;
constexpr TextAttribute kAttributeBlink = 0x80;

struct Cell {
  uint8_t character;  // code page 437
  TextAttribute attribute;
};

struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  uint8_t cursorRow;     // 0 to 24, top row first
  uint8_t cursorColumn;  // 0 to 79, leftmost column first
  // False until the console first clears the screen. Until then the rows are
  // the lines of whatever the display showed when the program started, with
  // row 0 the line the cursor stood on; a terminal then writes them into its
  // normal screen instead of taking over the whole display.
  bool fullScreen;
};

inline bool operator==(const Cell& a, const Cell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}
inline bool operator!=(const Cell& a, const Cell& b) { return !(a == b); }
