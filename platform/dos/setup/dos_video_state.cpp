#include "platform/dos/setup/dos_video_state.h"

#include <stdint.h>

#include "platform/dos/common/far_memory.h"

namespace {

constexpr uint8_t kColourText80 = 3;
constexpr uint8_t kColumns = 80;
// BIOS data area, segment 0040h: rows on screen less one (EGA and later; 0
// on older adapters).
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kRowsLessOne = 0x84;
constexpr uint16_t kUnderlineCursor = 0x0607;

uint16_t cursorShapeFound;
bool prepared;

struct VideoMode {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};

// int 10h AH=0Fh GET CURRENT VIDEO MODE: AL mode (bit 7: not cleared), AH
// columns, BH active page.
VideoMode BiosGetVideoMode() {
  uint16_t result = 0x0F00;
  uint16_t page;
  asm volatile("int $0x10" : "+a"(result), "=b"(page) : : "cc");
  return VideoMode{static_cast<uint8_t>(result & 0x7F), static_cast<uint8_t>(result >> 8),
                   static_cast<uint8_t>(page >> 8)};
}

// int 10h AH=00h SET VIDEO MODE; clears the screen.
void BiosSetVideoMode(uint8_t mode) {
  uint16_t function = mode;
  asm volatile("int $0x10" : "+a"(function) : : "cc", "bx", "cx", "dx");
}

// int 10h AH=05h SELECT ACTIVE DISPLAY PAGE.
void BiosSelectPage(uint8_t page) {
  uint16_t function = static_cast<uint16_t>(0x0500 | page);
  asm volatile("int $0x10" : "+a"(function) : : "cc");
}

// int 10h AX=1003h TOGGLE INTENSITY/BLINKING: BL=1 makes attribute bit 7
// blink instead of brightening the background.
void BiosBlinkOn() {
  uint16_t function = 0x1003;
  asm volatile("int $0x10" : "+a"(function) : "b"(1) : "cc");
}

// int 10h AH=03h of page 0: CX the cursor shape (CH start, CL end line).
uint16_t BiosGetCursorShape() {
  uint16_t function = 0x0300;
  uint16_t shape;
  asm volatile("int $0x10" : "+a"(function), "=c"(shape) : "b"(0) : "dx", "cc");
  return shape;
}

// int 10h AH=01h SET CURSOR SHAPE; CH bit 5 hides the cursor.
void BiosSetCursorShape(uint16_t shape) {
  uint16_t function = 0x0100;
  asm volatile("int $0x10" : "+a"(function) : "c"(shape) : "cc");
}

}  // namespace

// The cursor shape is read first: setting the mode resets it.
void PrepareVideo() {
  cursorShapeFound = BiosGetCursorShape();
  const VideoMode now = BiosGetVideoMode();
  uint8_t rowsLessOne;
  FarRead(kBiosDataSegment, kRowsLessOne, &rowsLessOne, 1);
  if (now.mode != kColourText80 || now.columns != kColumns || (rowsLessOne != 0 && rowsLessOne != 24))
    BiosSetVideoMode(kColourText80);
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
