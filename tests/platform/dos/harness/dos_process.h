// DOS process and memory services of the test helpers that run a program
// (HARNESS.COM, MEMLIMIT.COM, TICKLOG.COM), int 21h.
#pragma once

#include <stdint.h>

#include "platform/dos/common/dos_vectors.h"

extern "C" char __stack_top[];  // from the linker script: the top of this program's stack

// Offset of the command tail in the program segment prefix: length byte,
// text, CR.
constexpr uintptr_t kCommandTail = 0x80;

// A near address of this program as a far pointer.
inline FarPointer Here(uintptr_t offset) { return FarPointer{static_cast<uint16_t>(offset), CodeSegment()}; }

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

// Keeps only this program's image and stack, so the program it starts has
// memory.
inline bool FreeUnusedMemory() {
  const uintptr_t end = reinterpret_cast<uintptr_t>(__stack_top);
  return DosResizeOwnMemory(static_cast<uint16_t>((end + 15) / 16));
}

// Runs program (int 21h AX=4B00h) with an empty command tail and this
// program's own FCBs (PSP offsets 5Ch and 6Ch): 0, or the DOS error.
inline int32_t DosExecuteWithoutArguments(const char* program) {
  constexpr uintptr_t kFirstFcb = 0x5C;
  constexpr uintptr_t kSecondFcb = 0x6C;
  static const uint8_t emptyTail[] = {0, '\r'};
  const ExecParameters parameters{0, Here(reinterpret_cast<uintptr_t>(emptyTail)), Here(kFirstFcb), Here(kSecondFcb)};
  return DosExecute(program, &parameters);
}

// int 21h AH=48h ALLOCATE MEMORY of the given number of 16-byte paragraphs:
// the segment of the block, or 0 with the largest free block in *largest.
inline uint16_t DosAllocate(uint16_t paragraphs, uint16_t* largest = nullptr) {
  uint16_t result = 0x4800;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  if (largest != nullptr) *largest = paragraphs;
  return failed ? 0 : result;
}

// int 21h AH=49h FREE MEMORY of the block at ES; ES is put back at once.
inline void DosFree(uint16_t segment) {
  uint16_t function = 0x4900;
  asm volatile("pushw %%es\n\tmov %w1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(function)
               : "r"(segment)
               : "cc", "memory");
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
