// The screen of setup on the colour text frame at B800h. The cells shown are
// kept, so a present writes only the runs of cells that changed.
#include "platform/dos/common/bios_video.h"
#include "platform/dos/common/far_memory.h"
#include "setup/setup_platform.h"

namespace {

Screen shown;

uint16_t CellOffset(int row, int column) {
  return static_cast<uint16_t>((row * kScreenColumns + column) * sizeof(Cell));
}

// Writes the cells of one row that differ from what the frame shows, one run
// of changed cells at a time.
void PresentRow(const Screen& wanted, int row) {
  int column = 0;
  while (column < kScreenColumns) {
    if (wanted.cells[row][column] == shown.cells[row][column]) {
      ++column;
      continue;
    }
    const int start = column;
    while (column < kScreenColumns && wanted.cells[row][column] != shown.cells[row][column]) {
      shown.cells[row][column] = wanted.cells[row][column];
      ++column;
    }
    FarWrite(kColourTextSegment, CellOffset(row, start), &wanted.cells[row][start],
             static_cast<uint16_t>((column - start) * sizeof(Cell)));
  }
}

}  // namespace

// The frame is taken as 80x25, the mode DOS leaves for a text program.
void PlatformInitialScreen(Screen* screen) {
  FarRead(kColourTextSegment, 0, screen->cells, sizeof screen->cells);
  const TextCursor cursor = BiosGetCursor();
  screen->cursorRow = cursor.row;
  screen->cursorColumn = cursor.column;
  if (screen->cursorRow >= kScreenRows) screen->cursorRow = kScreenRows - 1;
  if (screen->cursorColumn >= kScreenColumns) screen->cursorColumn = kScreenColumns - 1;
  screen->fullScreen = false;
  shown = *screen;
}

void PlatformPresent(const Screen& screen) {
  for (int row = 0; row < kScreenRows; ++row) PresentRow(screen, row);
  if (screen.cursorRow != shown.cursorRow || screen.cursorColumn != shown.cursorColumn) {
    BiosSetCursorPosition(screen.cursorRow, screen.cursorColumn);
    shown.cursorRow = screen.cursorRow;
    shown.cursorColumn = screen.cursorColumn;
  }
}

// BEL through teletype output sounds the speaker without writing to the frame
// or moving the cursor.
void PlatformBeep() { BiosTeletype(7); }
