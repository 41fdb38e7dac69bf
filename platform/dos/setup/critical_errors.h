// The critical error vector, int 24h, of SETUP.COM: set before the first file
// call, so that a device fault fails the call instead of asking the user, and
// put back before the program ends.
#pragma once

#include <stdint.h>

void FailCriticalErrors();
void RestoreCriticalErrors();

// The DOS error code of the device fault the handler answered last, as DOS
// numbers them in its error codes (13h write-protected disk to 22h invalid
// disk change): what a call failing with kDosFailOnInt24 met.
uint16_t LastCriticalError();
