// BIOS video service, int 10h: the video mode, the display page, the text
// cursor, teletype output and the DAC entries; and where the frames of the two
// modes the programs use lie.
#pragma once

#include <stdint.h>

// Modes for BiosSetVideoMode.
constexpr uint8_t kColourTextMode = 0x03;  // 80x25 colour text, frame at kColourTextSegment
constexpr uint8_t kPictureMode = 0x13;     // 320x200 in 256 colours, frame at kPictureSegment

// Segment of the 80x25 colour text frame: 2 bytes a cell (character, then
// attribute), rows top first.
constexpr uint16_t kColourTextSegment = 0xB800;

// Segment of the mode 13h frame: 1 byte a pixel (a DAC entry), rows top first.
constexpr uint16_t kPictureSegment = 0xA000;

// What an int 10h call takes in AX, BX, CX and DX, and what it leaves there.
struct VideoRegisters {
  uint16_t ax;
  uint16_t bx;
  uint16_t cx;
  uint16_t dx;
};

// Every int 10h call of the programs is made by one of these two macros: a
// near call (the code lies in one 64 KiB segment) of bios_video_call.s, which
// saves whatever the BIOS may destroy and the compiled code does not take back.
// Their arguments are the asm inputs of the call, each a uint16_t (a narrower
// one leaves the high byte undefined), e.g. "a"(uint16_t{0x0F00}). No "memory"
// clobber: none of these BIOS functions reads or writes the program's own
// memory. The BIOS data area and the frames lie in other segments, which the
// compiled code reaches only through the volatile asm of far_memory.h, kept in
// order with these. A function given a buffer (AX=1012h, AH=13h) would need it.

// For a function that returns something: AX to DX, which the BIOS may change,
// are outputs into the VideoRegisters `out`.
#define TUNEYARD_CALL_VIDEO_BIOS(out, ...)                                      \
  asm volatile("callw CallVideoBios"                                            \
               : "=a"((out).ax), "=b"((out).bx), "=c"((out).cx), "=d"((out).dx) \
               : __VA_ARGS__                                                    \
               : "cc")

// For a function that returns nothing: every register comes back as it was.
#define TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT(...) \
  asm volatile("callw CallVideoBiosKeepingRegisters" : : __VA_ARGS__ : "cc")

// int 10h AH=00h SET VIDEO MODE: clears the frame; mode 13h also loads the
// default palette into the DAC.
inline void BiosSetVideoMode(uint8_t mode) { TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(uint16_t{mode})); }

struct VideoMode {
  uint8_t mode;  // bit 7 (the frame was not cleared) taken off
  uint8_t columns;
  uint8_t page;  // the active display page
};

// int 10h AH=0Fh GET CURRENT VIDEO MODE: AL mode, AH columns, BH active page.
inline VideoMode BiosGetVideoMode() {
  VideoRegisters out;
  TUNEYARD_CALL_VIDEO_BIOS(out, "a"(uint16_t{0x0F00}));
  return VideoMode{static_cast<uint8_t>(out.ax & 0x7F), static_cast<uint8_t>(out.ax >> 8),
                   static_cast<uint8_t>(out.bx >> 8)};
}

// int 10h AH=05h SELECT ACTIVE DISPLAY PAGE.
inline void BiosSelectPage(uint8_t page) {
  TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(static_cast<uint16_t>(0x0500 | page)));
}

// int 10h AX=1003h TOGGLE INTENSITY/BLINKING with BL=1: attribute bit 7 makes
// the cell blink instead of brightening its background.
inline void BiosBlinkOn() { TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(uint16_t{0x1003}), "b"(uint16_t{1})); }

struct TextCursor {
  uint8_t row;  // 0-based
  uint8_t column;
  uint16_t shape;  // CH start line, CL end line; CH bit 5 hides the cursor
};

// int 10h AH=03h GET CURSOR POSITION AND SIZE of page 0: DH row, DL column, CX
// shape.
inline TextCursor BiosGetCursor() {
  VideoRegisters out;
  TUNEYARD_CALL_VIDEO_BIOS(out, "a"(uint16_t{0x0300}), "b"(uint16_t{0}));
  return TextCursor{static_cast<uint8_t>(out.dx >> 8), static_cast<uint8_t>(out.dx), out.cx};
}

// int 10h AH=02h SET CURSOR POSITION on page 0: DH row, DL column (0-based).
inline void BiosSetCursorPosition(uint8_t row, uint8_t column) {
  TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(uint16_t{0x0200}), "b"(uint16_t{0}),
                                      "d"(static_cast<uint16_t>(row << 8 | column)));
}

// int 10h AH=01h SET CURSOR SHAPE from CX, as TextCursor::shape.
inline void BiosSetCursorShape(uint16_t shape) {
  TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(uint16_t{0x0100}), "c"(shape));
}

// int 10h AH=0Eh TELETYPE OUTPUT of one character at the cursor of page 0; BEL
// (7) sounds the speaker and writes nothing.
inline void BiosTeletype(uint8_t character) {
  TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(static_cast<uint16_t>(0x0E00 | character)), "b"(uint16_t{0}));
}

// int 10h AX=1010h SET INDIVIDUAL DAC REGISTER: BX entry, DH red, CH green, CL
// blue, each 6-bit.
inline void BiosSetDacEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
  TUNEYARD_CALL_VIDEO_BIOS_FOR_EFFECT("a"(uint16_t{0x1010}), "b"(uint16_t{entry}),
                                      "c"(static_cast<uint16_t>(green << 8 | blue)),
                                      "d"(static_cast<uint16_t>(red << 8)));
}
