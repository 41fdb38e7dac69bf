// BIOS keyboard service, int 16h.
#pragma once

#include <stdint.h>

// int 16h AH=00h GET KEYSTROKE: waits; AH scan code, AL character (0 for keys
// without one). Ctrl-Break leaves 0000h in the buffer.
inline uint16_t BiosReadKeystroke() {
  uint16_t key;
  asm volatile("int $0x16" : "=a"(key) : "a"(0x0000) : "cc");
  return key;
}

// int 16h AH=01h CHECK FOR KEYSTROKE: ZF clear when one waits; it stays in
// the buffer.
inline bool BiosKeystrokeWaiting() {
  uint16_t function = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(function), "=@ccz"(none) : : "cc");
  return !none;
}
