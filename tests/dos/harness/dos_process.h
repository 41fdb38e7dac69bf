// DOS process services the harness needs, int 21h.
#pragma once

#include <stdint.h>

#include "platform/dos/common/dos_vectors.h"

// The parameter block of int 21h AX=4B00h.
struct ExecParameters {
  uint16_t environmentSegment;  // 0: a copy of the harness's environment
  FarPointer commandTail;       // length byte, text, CR
  FarPointer firstFcb;
  FarPointer secondFcb;
};

extern "C" int32_t DosExecute(const char* program, const ExecParameters* parameters);

// int 21h AH=4Ah RESIZE MEMORY BLOCK of this program (ES = its PSP, which is
// CS for a .COM) to the given number of 16-byte paragraphs, so that memory is
// free for the program it starts.
inline bool DosResizeOwnMemory(uint16_t paragraphs) {
  uint16_t result = 0x4A00;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  return !failed;
}

// int 21h AH=4Dh GET RETURN CODE of the program that last ended: AL its exit
// code, AH how it ended (0 normally, 1 by Ctrl-C, 3 resident).
inline uint16_t DosReturnCode() {
  uint16_t result = 0x4D00;
  asm volatile("int $0x21" : "+a"(result) : : "cc");
  return result;
}

// int 21h AH=4Ch TERMINATE of the program now running (from inside the
// keyboard hook: the program under test).
[[noreturn]] inline void DosTerminate(uint8_t exitCode) {
  asm volatile("int $0x21" : : "a"(0x4C00 | exitCode));
  __builtin_unreachable();
}

// Raises a software interrupt the way the BIOS (int 1Bh) or DOS (int 23h) do
// on Ctrl-Break.
inline void RaiseBreakKey() { asm volatile("int $0x1B" : : : "memory", "cc"); }
inline void RaiseControlC() { asm volatile("int $0x23" : : : "memory", "cc"); }
