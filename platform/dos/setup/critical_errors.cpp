#include "platform/dos/setup/critical_errors.h"

#include "platform/dos/common/dos_vectors.h"

extern "C" void FailCriticalError();
extern "C" volatile uint16_t CriticalErrorCode;  // the low byte of DI at the last fault

namespace {

constexpr uint8_t kCriticalErrorInterrupt = 0x24;
constexpr uint16_t kFirstDeviceError = 0x13;  // the error code of critical error 0

bool hooked;
FarPointer previous;

}  // namespace

void FailCriticalErrors() {
  if (hooked) return;
  previous = DosGetVector(kCriticalErrorInterrupt);
  DosSetVector(kCriticalErrorInterrupt, HandlerAddress(FailCriticalError));
  hooked = true;
}

// DOS also puts int 24h back from the program segment prefix when a program
// ends; done here as well so that the vector never points into freed memory,
// whatever ends the program.
void RestoreCriticalErrors() {
  if (!hooked) return;
  DosSetVector(kCriticalErrorInterrupt, previous);
  hooked = false;
}

uint16_t LastCriticalError() { return static_cast<uint16_t>(kFirstDeviceError + CriticalErrorCode); }
