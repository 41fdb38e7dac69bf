// The keyboard of notice on the PC: BIOS keyboard service (int 16h).
#include "notice/notice_platform.h"
#include "platform/dos/common/bios_keyboard.h"

bool KeystrokeWaiting() { return BiosKeystrokeWaiting(); }

// The key itself (scan code, character) is not looked at.
void ReadKeystroke() { BiosReadKeystroke(); }
