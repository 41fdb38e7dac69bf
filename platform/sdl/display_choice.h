// Which display notice opens, from the environment it was started in, and
// what it says when there is none.
#pragma once

#include <stddef.h>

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

// Writes the one line (no newline) that says no display could be opened:
// which, by its variable and value, or that none is named, or that the
// drivers the user asked for opened none. Truncated to fit size.
void DescribeNoDisplay(const DisplayEnvironment& environment, char* line, size_t size);
