// DOS memory services, int 21h.
#pragma once

#include <stdint.h>

// int 21h AH=48h ALLOCATE MEMORY of the given number of 16-byte paragraphs:
// the segment of the block, or 0.
inline uint16_t DosAllocate(uint16_t paragraphs) {
  uint16_t result = 0x4800;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  return failed ? 0 : result;
}
