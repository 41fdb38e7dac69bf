// MEMLIMIT.COM KB PROGRAM: runs PROGRAM with at most KB kilobytes of free
// memory left for it, the rest held in a block of its own, and with the keys
// Escape and N typed ahead in the BIOS buffer. Ends with the program's exit
// code, or 255 when it could not be run.
#include "tests/dos/harness/dos_process.h"

extern "C" char __stack_top[];

namespace {

constexpr uintptr_t kCommandTail = 0x80;
constexpr uintptr_t kFirstFcb = 0x5C;
constexpr uintptr_t kSecondFcb = 0x6C;
constexpr int kNameSize = 13;
constexpr int kCouldNotRun = 255;
constexpr uint16_t kParagraphsPerKilobyte = 64;
constexpr uint16_t kEscape = 0x011B;
constexpr uint16_t kN = 0x316E;

// int 21h AH=48h ALLOCATE MEMORY: the segment, or 0 with the largest free
// block in *largest.
uint16_t DosAllocate(uint16_t paragraphs, uint16_t* largest) {
  uint16_t result = 0x4800;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "+b"(paragraphs), "=@ccc"(failed) : : "memory");
  *largest = paragraphs;
  return failed ? 0 : result;
}

// int 21h AH=49h FREE MEMORY of the block at ES; ES is put back at once.
void DosFree(uint16_t segment) {
  uint16_t function = 0x4900;
  asm volatile("pushw %%es\n\tmov %w1, %%es\n\tint $0x21\n\tpopw %%es" : "+a"(function) : "r"(segment) : "cc", "memory");
}

// int 16h AH=05h STORE KEYSTROKE in the BIOS buffer.
void TypeAhead(uint16_t keystroke) {
  uint16_t function = 0x0500;
  asm volatile("int $0x16" : "+a"(function) : "c"(keystroke) : "cc");
}

// int 16h AH=01h and AH=00h until the buffer is empty.
void DropTypedKeys() {
  for (;;) {
    uint16_t function = 0x0100;
    bool none;
    asm volatile("int $0x16" : "+a"(function), "=@ccz"(none) : : "cc");
    if (none) return;
    function = 0x0000;
    asm volatile("int $0x16" : "+a"(function) : : "cc");
  }
}

const volatile uint8_t* Tail() { return reinterpret_cast<const volatile uint8_t*>(kCommandTail); }

bool ParseTail(uint16_t* kilobytes, char* program) {
  const uint8_t length = Tail()[0];
  uint8_t i = 1;
  while (i <= length && Tail()[i] == ' ') ++i;
  *kilobytes = 0;
  for (; i <= length && Tail()[i] >= '0' && Tail()[i] <= '9'; ++i) *kilobytes = *kilobytes * 10 + (Tail()[i] - '0');
  while (i <= length && Tail()[i] == ' ') ++i;
  int n = 0;
  for (; i <= length && Tail()[i] != ' ' && Tail()[i] != '\r'; ++i) {
    if (n == kNameSize - 1) return false;
    program[n++] = static_cast<char>(Tail()[i]);
  }
  program[n] = '\0';
  return n > 0 && *kilobytes > 0;
}

FarPointer Here(uintptr_t offset) {
  uint16_t segment;
  asm("mov %%cs, %w0" : "=r"(segment));
  return FarPointer{static_cast<uint16_t>(offset), segment};
}

}  // namespace

int main() {
  uint16_t kilobytes;
  char program[kNameSize];
  const uintptr_t end = reinterpret_cast<uintptr_t>(__stack_top);
  if (!ParseTail(&kilobytes, program) || !DosResizeOwnMemory(static_cast<uint16_t>((end + 15) / 16)))
    return kCouldNotRun;

  // What the held block takes from the largest free block, and one
  // paragraph more for the memory control block of what is left.
  const uint16_t wanted = static_cast<uint16_t>(kilobytes * kParagraphsPerKilobyte);
  uint16_t largest;
  DosAllocate(0xFFFF, &largest);
  uint16_t held = 0;
  if (largest > wanted + 1) held = DosAllocate(static_cast<uint16_t>(largest - wanted - 1), &largest);

  TypeAhead(kEscape);
  TypeAhead(kN);
  static const uint8_t emptyTail[] = {0, '\r'};
  const ExecParameters parameters{0, Here(reinterpret_cast<uintptr_t>(emptyTail)), Here(kFirstFcb), Here(kSecondFcb)};
  const int32_t executed = DosExecute(program, &parameters);
  DropTypedKeys();
  if (held != 0) DosFree(held);
  return executed == 0 ? static_cast<uint8_t>(DosReturnCode()) : kCouldNotRun;
}
