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

// Paints frame row r into the screen rows that show it. colours maps a palette
// index to a screen pixel; pixels is the screen, pitch pixels per row.
void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours, const ScreenRect& area,
                   uint32_t* pixels, int pitch);

// The same, but only the pixels whose index is among the changes: the cheap
// way to show a palette write.
void PaintChangedPixels(const uint8_t* frame, int frameRow, const PaletteChanges& changes, const uint32_t* colours,
                        const ScreenRect& area, uint32_t* pixels, int pitch);

// The most rectangles ChangeRects can give: one per pair of frame columns in
// every frame row.
constexpr int kMaxChangeRects = kFrameHeight * kFrameWidth / 2;

// The screen rectangles to send after the entries among the changes were
// recoloured: together they cover every screen pixel showing one of those
// entries. Neighbouring runs of such pixels in a row share a rectangle while
// it stays at most 1.5 times as wide as the recoloured pixels it holds, and
// the same spans in consecutive rows make one rectangle, so the area sent is
// at most 1.5 times the area recoloured. Rectangles do not overlap. Returns
// their number; rects holds room for kMaxChangeRects.
int ChangeRects(const uint8_t* frame, const PaletteChanges& changes, const ScreenRect& area, ScreenRect* rects);
