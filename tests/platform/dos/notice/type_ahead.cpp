// KEYSTUFF.COM: types "a" then "b" ahead, into the BIOS keyboard buffer, for
// the program started next.
#include <stdint.h>

namespace {

// int 16h AH=05h STORE KEYSTROKE IN BUFFER: CH scan code, CL character.
void BiosStoreKeystroke(uint16_t key) {
  uint16_t function = 0x0500;
  uint16_t scan_and_character = key;
  asm volatile("int $0x16" : "+a"(function), "+c"(scan_and_character) : : "cc", "memory");
}

}  // namespace

int main() {
  BiosStoreKeystroke(0x1E61);  // a
  BiosStoreKeystroke(0x3062);  // b
  return 0;
}
