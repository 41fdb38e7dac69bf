#include "tests/platform/dos/harness/key_script.h"

#include "platform/dos/common/dos_files.h"

namespace {

constexpr uint16_t kMaximumKeys = 2048;

uint16_t keys[kMaximumKeys];
uint16_t keyCount;
uint16_t nextKey;

}  // namespace

bool LoadKeyScript(const char* name) {
  const DosHandle file = DosOpen(name, 0);
  if (file < 0) return false;
  uint8_t overflow;
  const int32_t bytes = DosRead(file, keys, sizeof keys);
  const bool fits = bytes >= 0 && (bytes & 1) == 0 && DosRead(file, &overflow, 1) == 0;
  DosClose(file);
  keyCount = fits ? static_cast<uint16_t>(bytes / 2) : 0;
  return fits;
}

bool KeysLeft() { return nextKey < keyCount; }

uint16_t PeekKey() { return keys[nextKey]; }

uint16_t TakeKey() { return keys[nextKey++]; }

uint16_t KeysServed() { return nextKey; }
