// Which key presses make a keystroke, as the PC keyboard service counts them.
#pragma once

#include <SDL_keyboard.h>

// True for the keys of the PC keyboard that queue a keystroke there:
// characters, Enter, Esc, Tab, Backspace, the function, cursor, editing and
// keypad keys. False for the keys the PC keeps to itself or does not have:
// Shift, Ctrl, Alt, AltGr, Super, Menu and the three locks; Print Screen
// (the BIOS prints the screen; Alt with it is SysRq) but for Ctrl-PrtSc;
// Pause but for Ctrl-Break; keypad 5 while Num Lock is off (Shift turns it
// on for the key); media, power and any other keys beyond the PC's.
bool MakesKeystroke(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
