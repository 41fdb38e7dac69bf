#include "platform/dos/setup/video_state.h"

#include <stdint.h>

#include "platform/dos/common/bios_video.h"
#include "platform/dos/common/far_memory.h"

namespace {

constexpr uint8_t kColumns = 80;
// BIOS data area, segment 0040h: rows on screen less one (EGA and later; 0
// on older adapters).
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kRowsLessOne = 0x84;
constexpr uint16_t kUnderlineCursor = 0x0607;

uint16_t cursorShapeFound;
bool prepared;

}  // namespace

// The cursor shape is read first: setting the mode resets it.
void PrepareVideo() {
  cursorShapeFound = BiosGetCursor().shape;
  const VideoMode now = BiosGetVideoMode();
  uint8_t rowsLessOne;
  FarRead(kBiosDataSegment, kRowsLessOne, &rowsLessOne, 1);
  if (now.mode != kColourTextMode || now.columns != kColumns || (rowsLessOne != 0 && rowsLessOne != 24))
    BiosSetVideoMode(kColourTextMode);
  else if (now.page != 0)
    BiosSelectPage(0);
  BiosBlinkOn();
  BiosSetCursorShape(kUnderlineCursor);
  prepared = true;
}

// The mode, page and blink stay as the program set them: DOS and the next
// program work in them.
void RestoreVideo() {
  if (!prepared) return;
  BiosSetCursorShape(cursorShapeFound);
  prepared = false;
}
