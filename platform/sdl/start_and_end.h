// How notice on SDL starts and ends, decided without a display: which display
// it opens from the environment it was started in (and what it says when
// there is none), and which key presses end it, as the PC keyboard service
// counts keystrokes.
#pragma once

#include <SDL_keyboard.h>
#include <stddef.h>

// --- The display -------------------------------------------------------------

// The variables that name a display; each null or empty when not set.
struct DisplayEnvironment {
  const char* display;         // DISPLAY
  const char* waylandDisplay;  // WAYLAND_DISPLAY
  const char* runtimeDir;      // XDG_RUNTIME_DIR, where a relative WAYLAND_DISPLAY lies
  const char* driverAsked;     // SDL_VIDEODRIVER as the user set it
};

// The SDL video drivers to try (for SDL_VIDEODRIVER) when the user set none:
// X first, as SDL orders them, then Wayland, each only when its display is
// named (a Wayland library that looks for a display anyway complains on
// stderr); with neither named, the Linux console's KMSDRM. Never the drivers
// that show nothing and take no keys (offscreen, dummy), on which notice
// would wait for ever. Null when no display can be opened at all.
const char* VideoDriversFor(const DisplayEnvironment& environment);

// True when the session is Wayland only (WAYLAND_DISPLAY reachable, DISPLAY
// not set) and the user asked SDL for no driver: notice then shows the
// picture through its own Wayland layer, as SDL has no window surface for
// software drawing there and crashes on a compositor without a seat.
bool WaylandOnly(const DisplayEnvironment& environment);

// Writes the one line (no newline) that says no display could be opened:
// which, by its variable and value, or that none is named, or that the
// drivers the user asked for opened none. Truncated to fit size.
void DescribeNoDisplay(const DisplayEnvironment& environment, char* line, size_t size);

// --- The keystrokes ----------------------------------------------------------

// True for the keys of the PC keyboard that queue a keystroke there:
// characters, Enter, Esc, Tab, Backspace, the function, cursor, editing and
// keypad keys. False for the keys the PC keeps to itself or does not have:
// Shift, Ctrl, Alt, AltGr, Super, Menu and the three locks; Print Screen
// (the BIOS prints the screen; Alt with it is SysRq) but for Ctrl-PrtSc;
// Pause but for Ctrl-Break; keypad 5 while Num Lock is off (Shift turns it
// on for the key); media, power and any other keys beyond the PC's.
bool MakesKeystroke(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
