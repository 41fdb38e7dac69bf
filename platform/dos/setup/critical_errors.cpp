#include "platform/dos/setup/critical_errors.h"

#include "platform/dos/common/dos_vectors.h"

extern "C" void FailCriticalError();

namespace {

constexpr uint8_t kCriticalErrorInterrupt = 0x24;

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
