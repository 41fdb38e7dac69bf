// The 256 colours on show. The tick thread writes entries while the main
// thread draws from them: every entry is one atomic word, so a reader sees an
// entry's three components from the same write.
#pragma once

#include <stdint.h>

#include <atomic>

#include "notice/vga_default_palette.h"

struct SharedPalette {
  std::atomic<uint32_t> packedColours[256];  // red | green << 8 | blue << 16
  std::atomic<uint32_t> changedWords[8];     // as in PaletteChanges
};

// Bit e of word e / 32 set: entry e changed.
struct PaletteChanges {
  uint32_t words[8];
};

// All entries to the VGA default palette, all marked changed.
void ResetSharedPalette(SharedPalette* palette);

// Sets one entry and marks it changed. Any thread. Only the low six bits of
// each component are kept, as the VGA's DAC keeps them.
void StoreSharedPaletteEntry(SharedPalette* palette, uint8_t entry, VgaColour colour);

VgaColour LoadSharedPaletteEntry(const SharedPalette& palette, uint8_t entry);

// The entries changed since the last call; clears the marks.
PaletteChanges TakeSharedPaletteChanges(SharedPalette* palette);

inline bool EntryChanged(const PaletteChanges& changes, int entry) {
  return (changes.words[entry / 32] >> (entry % 32) & 1u) != 0;
}
