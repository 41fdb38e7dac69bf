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
void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours,
                   const ScreenRect& area, uint32_t* pixels, int pitch);

// The same, but only the pixels whose index is among the changes: the cheap
// way to show a palette write.
void PaintChangedPixels(const uint8_t* frame, int frameRow, const PaletteChanges& changes,
                        const uint32_t* colours, const ScreenRect& area, uint32_t* pixels,
                        int pitch);
