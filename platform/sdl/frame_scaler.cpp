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

int FrameRowTop(const ScreenRect& area, int frameRow) {
  return area.y + (frameRow * area.height + kFrameHeight - 1) / kFrameHeight;
}

int FrameColumnLeft(const ScreenRect& area, int frameColumn) {
  return area.x + (frameColumn * area.width + kFrameWidth - 1) / kFrameWidth;
}

void MakeFrameScale(const ScreenRect& area, FrameScale* scale) {
  scale->area = area;
  for (int row = 0; row <= kFrameHeight; ++row) scale->rowTop[row] = FrameRowTop(area, row);
  for (int column = 0; column <= kFrameWidth; ++column) scale->columnLeft[column] = FrameColumnLeft(area, column);
}

void NoteRowEntries(const uint8_t* frame, RowEntries* entries) {
  memset(entries, 0, sizeof *entries);
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint8_t index = frame[y * kFrameWidth + x];
      entries->row[y].words[index / 32] |= 1u << (index % 32);
    }
  }
}

bool RowHoldsChange(const RowEntries& entries, int row, const PaletteChanges& changes) {
  for (int word = 0; word < 8; ++word) {
    if ((entries.row[row].words[word] & changes.words[word]) != 0) return true;
  }
  return false;
}

namespace {

// Screen columns [left, right) of one screen row.
struct Run {
  int left, right;
};

// Fills the screen run of each frame pixel of the row that passes the filter
// into one screen row, and lists the runs it filled, neighbours merged.
// Returns their number (at most kFrameWidth).
template <typename Filter>
int PaintRuns(const uint8_t* source, const uint32_t* colours, const FrameScale& scale, uint32_t* screenRow,
              Filter wanted, Run* runs) {
  int count = 0;
  for (int x = 0; x < kFrameWidth; ++x) {
    const int left = scale.columnLeft[x];
    const int right = scale.columnLeft[x + 1];
    if (wanted(source[x])) {
      const uint32_t colour = colours[source[x]];
      for (int i = left; i < right; ++i) screenRow[i] = colour;
      if (count > 0 && runs[count - 1].right == left) {
        runs[count - 1].right = right;
      } else {
        runs[count++] = {left, right};
      }
    }
  }
  return count;
}

// Paints the first screen row of frame row r through the filter, then copies
// the runs it painted to the other screen rows of r.
template <typename Filter>
void PaintRow(const uint8_t* frame, int frameRow, const uint32_t* colours, const FrameScale& scale, uint32_t* pixels,
              int pitch, Filter wanted) {
  const int top = scale.rowTop[frameRow];
  const int end = scale.rowTop[frameRow + 1];
  if (top >= end) return;
  uint32_t* firstRow = pixels + top * pitch;
  Run runs[kFrameWidth];
  const int count = PaintRuns(frame + frameRow * kFrameWidth, colours, scale, firstRow, wanted, runs);
  for (int row = top + 1; row < end; ++row) {
    for (int i = 0; i < count; ++i) {
      memcpy(pixels + row * pitch + runs[i].left, firstRow + runs[i].left,
             sizeof(uint32_t) * (runs[i].right - runs[i].left));
    }
  }
}

}  // namespace

void PaintFrameRow(const uint8_t* frame, int frameRow, const uint32_t* colours, const FrameScale& scale,
                   uint32_t* pixels, int pitch) {
  PaintRow(frame, frameRow, colours, scale, pixels, pitch, [](uint8_t) { return true; });
}

void PaintChangedPixels(const uint8_t* frame, int frameRow, const PaletteChanges& changes, const uint32_t* colours,
                        const FrameScale& scale, uint32_t* pixels, int pitch) {
  PaintRow(frame, frameRow, colours, scale, pixels, pitch, [&](uint8_t index) { return EntryChanged(changes, index); });
}

namespace {

// The screen spans of one frame row that hold recoloured pixels, each with
// the number of recoloured screen pixels in it, neighbours merged while the
// span stays within 1.5 times that number. Returns their number.
struct Span {
  int left, right, recoloured;
};

int ChangedSpans(const uint8_t* source, const PaletteChanges& changes, const FrameScale& scale, Span* spans) {
  // The runs of recoloured screen pixels first,
  int runs = 0;
  for (int x = 0; x < kFrameWidth; ++x) {
    const int left = scale.columnLeft[x];
    const int right = scale.columnLeft[x + 1];
    if (right > left && EntryChanged(changes, source[x])) {
      if (runs > 0 && spans[runs - 1].right == left) {
        spans[runs - 1].right = right;
      } else {
        spans[runs++] = {left, right, 0};
      }
    }
  }
  // then neighbours joined while the span is at most 1.5 times what it holds.
  int count = 0;
  for (int i = 0; i < runs; ++i) {
    const Span run = spans[i];
    const int recoloured = run.right - run.left;
    Span* last = count > 0 ? &spans[count - 1] : nullptr;
    if (last != nullptr && 2 * (run.right - last->left) <= 3 * (last->recoloured + recoloured)) {
      last->right = run.right;
      last->recoloured += recoloured;
    } else {
      spans[count++] = {run.left, run.right, recoloured};
    }
  }
  return count;
}

}  // namespace

int ChangeRects(const uint8_t* frame, const RowEntries& entries, const PaletteChanges& changes, const FrameScale& scale,
                ScreenRect* rects) {
  int count = 0;
  // The rectangles that end at the bottom of the frame row before, left to
  // right, which the same spans in this row make taller.
  int open[kFrameWidth], stillOpen[kFrameWidth];
  int openCount = 0;
  for (int row = 0; row < kFrameHeight; ++row) {
    const int top = scale.rowTop[row];
    const int end = scale.rowTop[row + 1];
    if (top >= end) continue;  // a row no screen row shows
    if (!RowHoldsChange(entries, row, changes)) {
      openCount = 0;  // nothing here to make a rectangle above taller
      continue;
    }
    Span spans[kFrameWidth];
    const int spanCount = ChangedSpans(frame + row * kFrameWidth, changes, scale, spans);
    int stillOpenCount = 0;
    int next = 0;  // into open
    for (int i = 0; i < spanCount; ++i) {
      while (next < openCount && rects[open[next]].x < spans[i].left) ++next;
      ScreenRect* above = next < openCount ? &rects[open[next]] : nullptr;
      if (above != nullptr && above->x == spans[i].left && above->width == spans[i].right - spans[i].left) {
        above->height = end - above->y;
        stillOpen[stillOpenCount++] = open[next++];
      } else {
        rects[count] = {spans[i].left, top, spans[i].right - spans[i].left, end - top};
        stillOpen[stillOpenCount++] = count++;
      }
    }
    for (int i = 0; i < stillOpenCount; ++i) open[i] = stillOpen[i];
    openCount = stillOpenCount;
  }
  return count;
}
