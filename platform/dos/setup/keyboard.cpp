// Keys of setup from the BIOS keyboard service, with Ctrl-Break and Ctrl-C
// kept from ending the program.
#include "platform/dos/common/bios_keyboard.h"
#include "platform/dos/common/dos_vectors.h"
#include "setup/setup_platform.h"

extern "C" void IgnoreBreakKey();
extern "C" void IgnoreControlC();

namespace {

constexpr uint8_t kBreakKeyInterrupt = 0x1B;
constexpr uint8_t kControlCInterrupt = 0x23;

// What int 16h gives for Ctrl-Break.
constexpr uint16_t kBreakKeystroke = 0x0000;
constexpr Keystroke kControlC = 3;

struct SavedVectors {
  bool hooked;
  FarPointer breakKey;
  FarPointer controlC;
};
SavedVectors saved;

}  // namespace

void PlatformBreakCheckingOff() {
  if (saved.hooked) return;
  saved.breakKey = DosGetVector(kBreakKeyInterrupt);
  saved.controlC = DosGetVector(kControlCInterrupt);
  DosSetVector(kBreakKeyInterrupt, HandlerAddress(IgnoreBreakKey));
  DosSetVector(kControlCInterrupt, HandlerAddress(IgnoreControlC));
  saved.hooked = true;
}

// Never false: the keyboard is always there.
bool PlatformReadKeystroke(Keystroke* key) {
  const uint16_t keystroke = BiosReadKeystroke();
  *key = keystroke == kBreakKeystroke ? kControlC : keystroke;
  return true;
}

// The break vectors go back as they were; the screen stays as last presented.
void PlatformEnd() {
  if (!saved.hooked) return;
  DosSetVector(kBreakKeyInterrupt, saved.breakKey);
  DosSetVector(kControlCInterrupt, saved.controlC);
  saved.hooked = false;
}
