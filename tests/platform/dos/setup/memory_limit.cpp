// MEMLIMIT.COM KB PROGRAM: runs PROGRAM with at most KB kilobytes of free
// memory left for it, the rest held in a block of its own, and with the keys
// Escape and N typed ahead in the BIOS buffer. Ends with the program's exit
// code, or 255 when it could not be run.
#include "tests/platform/dos/harness/dos_process.h"

namespace {

constexpr int kNameSize = 13;
constexpr int kCouldNotRun = 255;
constexpr uint16_t kParagraphsPerKilobyte = 64;
constexpr uint16_t kEscape = 0x011B;
constexpr uint16_t kN = 0x316E;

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

}  // namespace

int main() {
  uint16_t kilobytes;
  char program[kNameSize];
  if (!ParseTail(&kilobytes, program) || !FreeUnusedMemory()) return kCouldNotRun;

  // What the held block takes from the largest free block, and one
  // paragraph more for the memory control block of what is left.
  const uint16_t wanted = static_cast<uint16_t>(kilobytes * kParagraphsPerKilobyte);
  uint16_t largest;
  DosAllocate(0xFFFF, &largest);
  uint16_t held = 0;
  if (largest > wanted + 1) held = DosAllocate(static_cast<uint16_t>(largest - wanted - 1), &largest);

  TypeAhead(kEscape);
  TypeAhead(kN);
  const int32_t executed = DosExecuteWithoutArguments(program);
  DropTypedKeys();
  if (held != 0) DosFree(held);
  return executed == 0 ? static_cast<uint8_t>(DosReturnCode()) : kCouldNotRun;
}
