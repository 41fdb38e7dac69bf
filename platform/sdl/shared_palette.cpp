#include "platform/sdl/shared_palette.h"

namespace {

uint32_t Pack(VgaColour colour) {
  return colour.red | static_cast<uint32_t>(colour.green) << 8 | static_cast<uint32_t>(colour.blue) << 16;
}

}  // namespace

void ResetSharedPalette(SharedPalette* palette) {
  for (int entry = 0; entry < 256; ++entry) {
    palette->packedColours[entry].store(Pack(kVgaDefaultPalette[entry]));
  }
  for (std::atomic<uint32_t>& word : palette->changedWords) word.store(0xFFFFFFFFu);
}

void StoreSharedPaletteEntry(SharedPalette* palette, uint8_t entry, VgaColour colour) {
  constexpr uint8_t kDacBits = 63;
  const VgaColour kept = {static_cast<uint8_t>(colour.red & kDacBits), static_cast<uint8_t>(colour.green & kDacBits),
                          static_cast<uint8_t>(colour.blue & kDacBits)};
  palette->packedColours[entry].store(Pack(kept));
  palette->changedWords[entry / 32].fetch_or(1u << (entry % 32));
}

VgaColour LoadSharedPaletteEntry(const SharedPalette& palette, uint8_t entry) {
  const uint32_t packed = palette.packedColours[entry].load();
  return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16)};
}

PaletteChanges TakeSharedPaletteChanges(SharedPalette* palette) {
  PaletteChanges changes;
  for (int word = 0; word < 8; ++word) changes.words[word] = palette->changedWords[word].exchange(0);
  return changes;
}
