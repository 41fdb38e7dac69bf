// BIOS video service, int 10h, on display page 0 of the colour text mode.
#pragma once

#include <stdint.h>

// Segment of the 80x25 colour text frame: 2 bytes a cell (character, then
// attribute), rows top first.
constexpr uint16_t kColourTextSegment = 0xB800;

// int 10h AH=03h GET CURSOR POSITION AND SIZE: DH row, DL column (0-based).
inline void BiosGetCursor(uint8_t* row, uint8_t* column) {
  uint16_t function = 0x0300;
  uint16_t position;
  asm volatile("int $0x10" : "+a"(function), "=d"(position) : "b"(0) : "cx", "cc");
  *row = static_cast<uint8_t>(position >> 8);
  *column = static_cast<uint8_t>(position);
}

// int 10h AH=02h SET CURSOR POSITION: DH row, DL column (0-based).
inline void BiosSetCursor(uint8_t row, uint8_t column) {
  const uint16_t position = static_cast<uint16_t>(row << 8 | column);
  uint16_t function = 0x0200;
  asm volatile("int $0x10" : "+a"(function) : "b"(0), "d"(position) : "cc");
}

// int 10h AH=0Eh TELETYPE OUTPUT of one character at the cursor; BEL (7)
// sounds the speaker and writes nothing.
inline void BiosTeletype(uint8_t character) {
  uint16_t function = static_cast<uint16_t>(0x0E00 | character);
  asm volatile("int $0x10" : "+a"(function) : "b"(0) : "cc");
}
