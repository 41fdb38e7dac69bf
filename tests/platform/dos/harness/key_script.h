// The keys the harness serves, read from a script file before the program
// under test starts: keystrokes of 2 bytes each, least significant first,
// as int 16h AH=00h returns them (AL character, AH scan code). 0000h is
// Ctrl-Break.
#pragma once

#include <stdint.h>

constexpr uint16_t kBreakKeystroke = 0x0000;

// False when the file is missing or holds more keys than fit.
bool LoadKeyScript(const char* name);
bool KeysLeft();
uint16_t PeekKey();
uint16_t TakeKey();
uint16_t KeysServed();
