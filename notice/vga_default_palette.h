// The colours the display holds after the switch to the 256-colour mode, and
// their mapping to 8-bit display intensities. Hosted only: what a hosted
// platform shows (platform/sdl) and what the tests of every platform expect;
// the PC's own VGA holds the palette on DOS.
#pragma once

#include <stdint.h>

struct VgaColour {
  uint8_t red, green, blue;  // 6-bit: 0 to 63
};

extern const VgaColour kVgaDefaultPalette[256];

// A 6-bit component (0..63) as an 8-bit intensity, scaled by 255/63 and
// rounded: 0 -> 0, 63 -> 255.
constexpr uint8_t Intensity8(uint8_t component6) { return static_cast<uint8_t>((component6 * 255 + 31) / 63); }
