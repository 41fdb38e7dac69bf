// The line editor of the console's input line, as a pure step: one key on
// the line's bytes and length. The console reads the keys and echoes each
// step from the length before and after it.
#pragma once

#include <stdint.h>

constexpr uint8_t kLineCapacity = 126;  // typed characters of one input line

// line holds kLineCapacity + 2 bytes; those beyond length stay from older
// lines. Codes 32-255 are appended while the line holds fewer than 126;
// Backspace or Ctrl-S erases the last character, Esc or Ctrl-A all of them;
// Ctrl-D re-types one older character beyond the line, Ctrl-F every one up to
// the first code below 32; Enter stores CR LF after the line and returns true.
// Every other key, keys without a character (code 0) included, changes
// nothing. A key either erases from the end or adds to it, never both.
bool ApplyEditKey(uint8_t* line, uint8_t* length, uint8_t character);
