// Ctrl-Break and Ctrl-C while notice runs: neither may end the program with
// the tick still attached, so both are ignored until put back. Ctrl-Break
// still leaves its keystroke (0000h) in the BIOS buffer, which ends notice
// the ordinary way.
#pragma once

#include "platform/dos/common/dos_vectors.h"

struct BreakAttachment {
  FarPointer break_key;   // vector 1Bh, called by the BIOS on Ctrl-Break
  FarPointer break_exit;  // vector 23h, called by DOS to end the program on a break
};

// Points vectors 1Bh and 23h at a handler that returns at once. Returns what
// they held.
BreakAttachment IgnoreBreakKeys();

void RestoreBreakKeys(const BreakAttachment& previous);
