// The keyboard functions of int 16h as the harness serves them to the
// program under test.
#pragma once

#include <stdint.h>

// Exit code the program under test is ended with when it waits for a key
// after the script ran out.
constexpr uint8_t kKeysRanOutExitCode = 0xEE;

// Called by KeyboardHook with AX of the call: returns AX in bits 0-15 and
// in bit 16 whether the Z flag is to be set (no key waiting).
extern "C" uint32_t ServeKeyboard(uint32_t ax);

bool KeysRanOut();
