#include "platform/dos/notice/break_keys.h"

#include "platform/dos/notice/far_address.h"

namespace {

constexpr uint8_t kBiosBreakVector = 0x1B;
constexpr uint8_t kDosBreakExitVector = 0x23;

}  // namespace

// interrupt_handlers.s: a bare iret. From int 23h it tells DOS to go on with
// the interrupted call instead of ending the program.
extern "C" void IgnoreInterrupt();

BreakAttachment IgnoreBreakKeys() {
  const BreakAttachment previous = {DosGetVector(kBiosBreakVector), DosGetVector(kDosBreakExitVector)};
  DosSetVector(kDosBreakExitVector, OwnHandler(IgnoreInterrupt));
  DosSetVector(kBiosBreakVector, OwnHandler(IgnoreInterrupt));
  return previous;
}

void RestoreBreakKeys(const BreakAttachment& previous) {
  DosSetVector(kBiosBreakVector, previous.break_key);
  DosSetVector(kDosBreakExitVector, previous.break_exit);
}
