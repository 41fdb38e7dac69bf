// Copies between the program's own segment and another one (the text frame
// at B800h). g++ cannot address another segment, so each copy loads DS or ES
// for the length of one rep movsb and puts it back before compiled code runs
// again.
#pragma once

#include <stdint.h>

// Copies bytes from segment:offset to the program's buffer.
inline void FarRead(uint16_t segment, uint16_t offset, void* to, uint16_t bytes) {
#ifdef __clang_analyzer__
  // The analyzer cannot see the rep movsb fill the buffer; this tells it so.
  __builtin_memset(to, 0, bytes);
#endif
  uint32_t source = offset;
  uint32_t destination = reinterpret_cast<uintptr_t>(to);
  uint32_t count = bytes;
  asm volatile("pushw %%ds\n\tmov %w[segment], %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(source), "+D"(destination), "+c"(count)
               : [segment] "r"(segment)
               : "memory");
}

// Copies bytes from the program's buffer to segment:offset.
inline void FarWrite(uint16_t segment, uint16_t offset, const void* from, uint16_t bytes) {
  uint32_t source = reinterpret_cast<uintptr_t>(from);
  uint32_t destination = offset;
  uint32_t count = bytes;
  asm volatile("pushw %%es\n\tmov %w[segment], %%es\n\trep movsb\n\tpopw %%es"
               : "+S"(source), "+D"(destination), "+c"(count)
               : [segment] "r"(segment)
               : "memory");
}
