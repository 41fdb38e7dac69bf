// What the notice program needs of its platform: the display, the timer tick
// and the keyboard. Every build links exactly one implementation:
// platform/sdl (a window: through SDL, or on a Wayland-only session through
// platform/wayland, chosen at start), platform/dos (BIOS and DOS services)
// or platform/fake (the tests). No operation reports a failure.
#pragma once

#include <stdint.h>

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr int kFrameSize = kFrameWidth * kFrameHeight;  // bytes, one palette index each

// --- Display -----------------------------------------------------------------

// Shows a 320x200 frame of palette indices over the whole screen, cleared to
// index 0, with all 256 entries holding the VGA default palette of mode 13h.
void SetPictureMode();

// Shows 80x25 colour text, cleared; every palette change is gone.
void SetTextMode();

// Copies kFrameSize bytes, in ascending order, to the frame: byte i lands in
// frame byte i (row i / 320, column i % 320).
void CopyPictureToFrame(const uint8_t* picture);

// Recolours every pixel of that index at once, drawn ones included.
// Components are 6-bit: 0 dark, 63 full intensity. Safe to call from the tick
// work while the main flow waits for a key.
void SetPaletteEntry(uint8_t entry, uint8_t red, uint8_t green, uint8_t blue);

// --- Timer tick --------------------------------------------------------------

using TickWork = void (*)();

// Opaque: whatever was attached to the tick before (on the PC, the far address
// held in vector 1Ch).
using TickAttachment = uint32_t;

// From now on runs the work once per tick, 1,193,182 / 65,536 times a second,
// never while its previous run is under way. The earlier attachment gets no
// ticks meanwhile. Returns that earlier attachment.
TickAttachment AttachTick(TickWork work);

// Puts back what AttachTick returned. Once it returns, the detached work never
// runs again.
void DetachTick(TickAttachment previous);

// --- Keyboard ----------------------------------------------------------------

// True while at least one keystroke waits. Removes nothing. When none waits it
// may wait a bounded while for one, so that a loop over it sleeps instead of
// spinning: on SDL until the next event (a key, the window, the tick's new
// colours) and at most 1 s (kLongestSleepMs in platform/sdl). The BIOS
// answers at once.
bool KeystrokeWaiting();

// Removes exactly one whole keystroke, waiting for one if none is there.
void ReadKeystroke();
