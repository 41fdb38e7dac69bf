// The VGA DAC read through its ports, without the BIOS: safe inside the timer
// interrupt, where a BIOS video call could enable interrupts.
#pragma once

#include <stdint.h>

constexpr uint16_t kDacReadIndexPort = 0x3C7;  // entry to read next
constexpr uint16_t kDacDataPort = 0x3C9;       // red, green, blue; then the next entry

inline void OutByte(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

// count entries from first on, three 6-bit components each, into rgb.
inline void ReadDacEntries(uint8_t first, uint16_t count, uint8_t* rgb) {
  OutByte(kDacReadIndexPort, first);
  for (uint16_t i = 0; i < 3 * count; ++i) rgb[i] = InByte(kDacDataPort) & 0x3F;
}
