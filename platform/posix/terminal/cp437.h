// Code page 437, the character set of the PC text screen, and its mapping to
// and from Unicode.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The Unicode code point of the glyph the PC shows for a byte. Control codes
// show their glyphs (1 is U+263A, 127 is U+2302); 0 shows a space and 255 a
// no-break space.
uint32_t Cp437ToUnicode(uint8_t byte);

// The UTF-8 bytes of a byte's glyph: 1 to 3 bytes, none of them a control code.
struct Utf8Glyph {
  char bytes[3];
  uint8_t length;
};
Utf8Glyph Cp437ToUtf8(uint8_t byte);

// The byte whose glyph is this code point; false when code page 437 has no
// such glyph. U+0020 gives 32 (not 0), U+00A0 gives 255.
bool UnicodeToCp437(uint32_t codePoint, uint8_t* byte);
