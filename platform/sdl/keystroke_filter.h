// Which key presses make a keystroke, as the PC keyboard service counts them.
#pragma once

#include <SDL_keycode.h>

// False for the keys that only change the state of others (Shift, Ctrl, Alt,
// AltGr, Super and the three locks); true for every other key.
bool MakesKeystroke(SDL_Keycode key);
