// The locale's character set (the codeset of LC_CTYPE) on the terminal: the
// bytes that show each code page 437 glyph, and the glyph each typed byte
// stands for. Built once at start from the codeset's name; the screen writer
// and the key decoder take the tables as parameters.
#pragma once

#include <stdint.h>

// The G0 character set a glyph's bytes must be shown through. The writer
// designates DEC special graphics (ESC ( 0) only around the glyphs that need
// it, and ASCII (ESC ( B) again before a glyph that would change under it
// (bytes 5F to 7E) and at the end of every frame.
enum class GlyphSet : uint8_t {
  kEither,       // looks the same through both: 20 to 5E, and the bytes above 9F
  kAscii,        // has a byte from 5F to 7E, which DEC special graphics replaces
  kDecGraphics,  // one byte of DEC special graphics
};

// At most 3 bytes, none of them a control code (C0, DEL, or in a set other
// than UTF-8 a C1 byte 80 to 9F).
struct TerminalGlyph {
  char bytes[3];
  uint8_t length;
  GlyphSet set;
};

struct GlyphTable {
  TerminalGlyph glyphs[256];  // by code page 437 byte
};

// What each byte A0 to FF typed in an 8-bit set stands for: the code page 437
// character, or 0 for none.
struct KeyCharset {
  uint8_t characters[0x60];
};

bool CodesetIsUtf8(const char* codeset);

// For each glyph: in UTF-8 its UTF-8; else the one byte the codeset has for
// it, never 80 to 9F; else, with decGraphics, DEC special graphics for the
// line-drawing glyphs (double lines drawn single) and the few symbols it
// has; else an ASCII look-alike.
void BuildGlyphTable(const char* codeset, bool decGraphics, GlyphTable* table);

// False, leaving *charset undefined, where no byte A0 to FF types a code
// page 437 character alone: UTF-8, ASCII, and the multi-byte sets.
bool BuildKeyCharset(const char* codeset, KeyCharset* charset);
