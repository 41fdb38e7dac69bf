#include "platform/sdl/shared_palette.h"

#include <atomic>

namespace {

std::atomic<uint32_t> packedColours[256];  // red | green << 8 | blue << 16
std::atomic<uint32_t> changedWords[8];

uint32_t Pack(VgaColour colour) {
  return colour.red | static_cast<uint32_t>(colour.green) << 8 | static_cast<uint32_t>(colour.blue) << 16;
}

}  // namespace

void ResetSharedPalette() {
  for (int entry = 0; entry < 256; ++entry) {
    packedColours[entry].store(Pack(kVgaDefaultPalette[entry]));
  }
  for (std::atomic<uint32_t>& word : changedWords) word.store(0xFFFFFFFFu);
}

void StoreSharedPaletteEntry(uint8_t entry, VgaColour colour) {
  packedColours[entry].store(Pack(colour));
  changedWords[entry / 32].fetch_or(1u << (entry % 32));
}

VgaColour LoadSharedPaletteEntry(uint8_t entry) {
  const uint32_t packed = packedColours[entry].load();
  return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16)};
}

PaletteChanges TakeSharedPaletteChanges() {
  PaletteChanges changes;
  for (int word = 0; word < 8; ++word) changes.words[word] = changedWords[word].exchange(0);
  return changes;
}
