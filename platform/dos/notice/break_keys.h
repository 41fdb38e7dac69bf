// Ctrl-Break and Ctrl-C while notice runs: neither may end the program with
// the tick still attached, so both are ignored until put back. Ctrl-Break
// still leaves its keystroke (0000h) in the BIOS buffer, which ends notice
// the ordinary way.
#pragma once

// Points vectors 1Bh and 23h at a handler that returns at once, and keeps
// what they held.
void IgnoreBreakKeys();

// Puts back what IgnoreBreakKeys found.
void RestoreBreakKeys();
