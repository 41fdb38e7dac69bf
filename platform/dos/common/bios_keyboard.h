// BIOS keyboard service, int 16h.
#pragma once

#include <stdint.h>

// Every int 16h call of the programs is made by this function: AX in, and what
// the BIOS left in AX and the zero flag out. The keyboard BIOS keeps every
// other register. No "memory" clobber: its keystroke queue lies in the BIOS
// data area, not in the program's memory.
inline uint16_t CallKeyboardBios(uint16_t ax, bool* zeroFlag) {
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(*zeroFlag) : : "cc");
  return ax;
}

// int 16h AH=00h GET KEYSTROKE: waits; AH scan code, AL character (0 for keys
// without one). Ctrl-Break leaves 0000h in the buffer.
inline uint16_t BiosReadKeystroke() {
  bool zeroFlag;
  return CallKeyboardBios(0x0000, &zeroFlag);
}

// int 16h AH=01h CHECK FOR KEYSTROKE: ZF clear when one waits; it stays in
// the buffer.
inline bool BiosKeystrokeWaiting() {
  bool none;
  CallKeyboardBios(0x0100, &none);
  return !none;
}
