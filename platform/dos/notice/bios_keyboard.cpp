// The keyboard of notice on the PC: BIOS keyboard service (int 16h).
#include "platform/dos/common/bios_keyboard.h"
#include "notice/notice_platform.h"

bool KeystrokeWaiting() { return BiosKeystrokeWaiting(); }

// The key itself (scan code, character) is not looked at.
void ReadKeystroke() { BiosReadKeystroke(); }
