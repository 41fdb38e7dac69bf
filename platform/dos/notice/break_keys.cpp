#include "platform/dos/notice/break_keys.h"

#include "platform/dos/common/dos_vectors.h"

namespace {

constexpr uint8_t kBiosBreakVector = 0x1B;
constexpr uint8_t kDosBreakExitVector = 0x23;

// What the vectors held before IgnoreBreakKeys.
FarPointer breakKeyFound;   // vector 1Bh, called by the BIOS on Ctrl-Break
FarPointer breakExitFound;  // vector 23h, called by DOS to end the program on a break

}  // namespace

// interrupt_handlers.s: a bare iret. From int 23h it tells DOS to go on with
// the interrupted call instead of ending the program.
extern "C" void IgnoreInterrupt();

void IgnoreBreakKeys() {
  breakKeyFound = DosGetVector(kBiosBreakVector);
  breakExitFound = DosGetVector(kDosBreakExitVector);
  DosSetVector(kDosBreakExitVector, HandlerAddress(IgnoreInterrupt));
  DosSetVector(kBiosBreakVector, HandlerAddress(IgnoreInterrupt));
}

void RestoreBreakKeys() {
  DosSetVector(kBiosBreakVector, breakKeyFound);
  DosSetVector(kDosBreakExitVector, breakExitFound);
}
