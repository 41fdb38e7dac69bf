// The keys a Wayland compositor sends (Linux evdev codes, as in
// linux/input-event-codes.h) named as SDL names them, so that the one rule of
// which keys queue a PC keystroke (MakesKeystroke, start_and_end.h) serves
// this layer too.
#pragma once

#include <SDL_keyboard.h>
#include <stdint.h>

// The SDL key of a PC keyboard key: character keys by their character on a
// US layout (the rule asks only whether there is one), the rest by their
// scan code. SDLK_UNKNOWN for codes beyond the PC keyboard's that SDL names
// by no key the rule knows.
SDL_Keycode KeyOfEvdevCode(uint32_t code);
