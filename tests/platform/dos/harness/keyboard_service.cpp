#include "tests/platform/dos/harness/keyboard_service.h"

#include "tests/platform/dos/harness/dos_process.h"
#include "tests/platform/dos/harness/key_script.h"
#include "tests/platform/dos/harness/snapshot.h"

namespace {

constexpr uint32_t kNoKeyWaiting = 0x10000;

bool ranOut;

// GET KEYSTROKE (AH=00h/10h): the program waits, so the screen it shows is
// recorded first. Ctrl-Break goes through int 1Bh and int 23h as the BIOS and
// DOS would send it: a program that did not hook them ends here.
uint32_t GetKeystroke() {
  AppendSnapshot();
  if (!KeysLeft()) {
    ranOut = true;
    DosTerminate(kKeysRanOutExitCode);
  }
  const uint16_t key = TakeKey();
  if (key == kBreakKeystroke) {
    RaiseBreakKey();
    RaiseControlC();
  }
  return key;
}

// CHECK FOR KEYSTROKE (AH=01h/11h): the next key without taking it.
uint32_t CheckForKeystroke() { return KeysLeft() ? PeekKey() : kNoKeyWaiting; }

}  // namespace

extern "C" uint32_t ServeKeyboard(uint32_t ax) {
  const uint8_t function = static_cast<uint8_t>(ax >> 8);
  return function == 0x00 || function == 0x10 ? GetKeystroke() : CheckForKeystroke();
}

bool KeysRanOut() { return ranOut; }
