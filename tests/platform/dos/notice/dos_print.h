// One line of text on standard output (int 21h AH=40h on handle 1), which
// the test's batch file redirects into its result file.
#pragma once

#include <stdint.h>

#include "platform/dos/common/dos_files.h"

inline void PrintLine(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  DosWrite(1, text, length);
  DosWrite(1, "\r\n", 2);
}

// Four upper-case hexadecimal digits of value into digits[0..3].
inline void FormatHex16(uint16_t value, char* digits) {
  for (int i = 3; i >= 0; --i) {
    digits[i] = "0123456789ABCDEF"[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}
