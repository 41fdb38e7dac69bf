// Fitting the 320x200 frame onto a screen: 4:3 (each pixel 1.2 times as tall
// as wide), as large as fits, centred, nearest-neighbour.
#pragma once

#include <stdint.h>

#include "notice/notice_platform.h"

struct ScreenRect {
  int x, y, width, height;  // screen pixels
};

// The 4:3 area that the frame fills in a screen of that size.
ScreenRect FrameArea(int screenWidth, int screenHeight);

// Screen rows from FrameRowTop(area, r) up to FrameRowTop(area, r + 1) show
// frame row r (0..200; 200 gives the end of the area).
int FrameRowTop(const ScreenRect& area, int frameRow);

// The frame column that screen column area.x + i shows, for i in 0..width-1.
inline int FrameColumnAt(const ScreenRect& area, int i) { return i * kFrameWidth / area.width; }

// Paints frame row r into the screen rows that show it. colours maps a palette
// index to a screen pixel; pixels is the screen, pitch pixels per row;
// columnSource holds FrameColumnAt for every column of the area.
void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours,
                   const ScreenRect& area, const int* columnSource, uint32_t* pixels, int pitch);
