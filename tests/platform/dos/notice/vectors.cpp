// VECTORS.COM: prints "vectors 1C=SSSS:OOOO 1B=SSSS:OOOO 23=SSSS:OOOO", where
// the user tick, Ctrl-Break and break-exit vectors point. Run before and after
// a program, it shows whether that program put them back: one left pointing
// into the program's memory points into memory no longer its own.
#include "platform/dos/common/dos_vectors.h"
#include "tests/platform/dos/notice/dos_print.h"

namespace {

// Writes "NN=SSSS:OOOO" for that vector into text[0..11].
void FormatVector(uint8_t vector, char* text) {
  const char digits[] = "0123456789ABCDEF";
  text[0] = digits[vector >> 4];
  text[1] = digits[vector & 0xF];
  text[2] = '=';
  const FarPointer handler = DosGetVector(vector);
  FormatHex16(handler.segment, text + 3);
  text[7] = ':';
  FormatHex16(handler.offset, text + 8);
}

}  // namespace

int main() {
  char line[] = "vectors NN=SSSS:OOOO NN=SSSS:OOOO NN=SSSS:OOOO";
  FormatVector(0x1C, line + 8);
  FormatVector(0x1B, line + 21);
  FormatVector(0x23, line + 34);
  PrintLine(line);
  return 0;
}
