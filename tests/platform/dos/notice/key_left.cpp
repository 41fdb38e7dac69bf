// KEYLEFT.COM: prints "key-left none", or "key-left XXXX" with the keystroke
// (scan code, character, in hexadecimal) that waited and is now removed.
#include "platform/dos/common/bios_keyboard.h"
#include "tests/platform/dos/notice/dos_print.h"

int main() {
  if (!BiosKeystrokeWaiting()) {
    PrintLine("key-left none");
    return 0;
  }
  char line[] = "key-left XXXX";
  FormatHex16(BiosReadKeystroke(), line + 9);
  PrintLine(line);
  return 0;
}
