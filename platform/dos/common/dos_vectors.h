// Interrupt vectors through DOS, int 21h AH=35h and AH=25h, and the far
// addresses of the handlers this program puts there.
#pragma once

#include <stdint.h>

struct FarPointer {
  uint16_t offset;
  uint16_t segment;
};

inline bool operator==(const FarPointer& a, const FarPointer& b) {
  return a.offset == b.offset && a.segment == b.segment;
}

// int 21h AH=35h GET INTERRUPT VECTOR into ES:BX; ES is put back at once.
inline FarPointer DosGetVector(uint8_t interrupt) {
  uint16_t function = static_cast<uint16_t>(0x3500 | interrupt);
  uint16_t offset;
  uint16_t segment;
  asm volatile("pushw %%es\n\tint $0x21\n\tmov %%es, %w[segment]\n\tpopw %%es"
               : "+a"(function), "=b"(offset), [segment] "=r"(segment)
               :
               : "cc");
  return FarPointer{offset, segment};
}

// int 21h AH=25h SET INTERRUPT VECTOR from DS:DX; DS is put back at once.
inline void DosSetVector(uint8_t interrupt, FarPointer handler) {
  uint16_t function = static_cast<uint16_t>(0x2500 | interrupt);
  asm volatile("pushw %%ds\n\tmov %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(function)
               : "d"(handler.offset), [segment] "r"(handler.segment)
               : "cc", "memory");
}

// The code segment of this program: the segment its handlers live in.
inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("mov %%cs, %w0" : "=r"(segment));
  return segment;
}

// The far address of a handler of this program for DosSetVector: its near
// address in the code segment.
inline FarPointer HandlerAddress(void (*handler)()) {
  return FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), CodeSegment()};
}
