#include "platform/sdl/frame_scaler.h"

#include <string.h>

ScreenRect FrameArea(int screenWidth, int screenHeight) {
  ScreenRect area;
  if (screenWidth * 3 > screenHeight * 4) {
    area.height = screenHeight;
    area.width = screenHeight * 4 / 3;
  } else {
    area.width = screenWidth;
    area.height = screenWidth * 3 / 4;
  }
  area.x = (screenWidth - area.width) / 2;
  area.y = (screenHeight - area.height) / 2;
  return area;
}

// The first screen row j of the area with j * 200 / height == frameRow.
int FrameRowTop(const ScreenRect& area, int frameRow) {
  return area.y + (frameRow * area.height + kFrameHeight - 1) / kFrameHeight;
}

void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours,
                   const ScreenRect& area, const int* columnSource, uint32_t* pixels, int pitch) {
  const int top = FrameRowTop(area, frameRow);
  const int end = FrameRowTop(area, frameRow + 1);
  if (top >= end) return;
  const uint8_t* source = frame + frameRow * kFrameWidth;
  uint32_t* first = pixels + top * pitch + area.x;
  for (int i = 0; i < area.width; ++i) first[i] = colours[source[columnSource[i]]];
  for (int row = top + 1; row < end; ++row) {
    memcpy(pixels + row * pitch + area.x, first, sizeof(uint32_t) * area.width);
  }
}
