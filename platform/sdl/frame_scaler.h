// Fitting the 320x200 frame onto a screen: 4:3 (each pixel 1.2 times as tall
// as wide), as large as fits, centred, nearest-neighbour.
#pragma once

#include <stdint.h>

#include "notice/notice_platform.h"
#include "platform/sdl/shared_palette.h"

struct ScreenRect {
  int x, y, width, height;  // screen pixels
};

// The 4:3 area that the frame fills in a screen of that size.
ScreenRect FrameArea(int screenWidth, int screenHeight);

// Screen rows from FrameRowTop(area, r) up to FrameRowTop(area, r + 1) show
// frame row r (0..200; 200 gives the end of the area): the rows j with
// (j - area.y) * 200 / height == r.
int FrameRowTop(const ScreenRect& area, int frameRow);

// The same for columns: frame column c (0..320) starts at FrameColumnLeft.
int FrameColumnLeft(const ScreenRect& area, int frameColumn);

// Both of the above for every row and column of one area, worked out once when
// the area changes, so that painting and listing changes on every tick need
// no division.
struct FrameScale {
  ScreenRect area;
  int rowTop[kFrameHeight + 1];     // FrameRowTop(area, r)
  int columnLeft[kFrameWidth + 1];  // FrameColumnLeft(area, c)
};
void MakeFrameScale(const ScreenRect& area, FrameScale* scale);

// Which palette entries each frame row holds, noted whenever the frame
// changes, so that rows holding no changed entry are passed over without a
// look at their pixels.
struct RowEntries {
  PaletteChanges row[kFrameHeight];
};
void NoteRowEntries(const uint8_t* frame, RowEntries* entries);
bool RowHoldsChange(const RowEntries& entries, int row, const PaletteChanges& changes);

// Paints frame row r into the screen rows that show it. colours maps a palette
// index to a screen pixel; pixels is the screen, pitch pixels per row.
void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours, const FrameScale& scale,
                   uint32_t* pixels, int pitch);

// The same, but only the pixels whose index is among the changes: the cheap
// way to show a palette write.
void PaintChangedPixels(const uint8_t* frame, int frameRow, const PaletteChanges& changes, const uint32_t* colours,
                        const FrameScale& scale, uint32_t* pixels, int pitch);

// The most rectangles ChangeRects can give: one per pair of frame columns in
// every frame row.
constexpr int kMaxChangeRects = kFrameHeight * kFrameWidth / 2;

// The screen rectangles to send after the entries among the changes were
// recoloured: together they cover every screen pixel showing one of those
// entries. Neighbouring runs of such pixels in a row share a rectangle while
// it stays at most 1.5 times as wide as the recoloured pixels it holds, and
// the same spans in consecutive rows make one rectangle, so the area sent is
// at most 1.5 times the area recoloured. Rectangles do not overlap. Returns
// their number; rects holds room for kMaxChangeRects. entries are the frame's.
int ChangeRects(const uint8_t* frame, const RowEntries& entries, const PaletteChanges& changes, const FrameScale& scale,
                ScreenRect* rects);
