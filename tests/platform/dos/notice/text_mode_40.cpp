// MODE40.COM: switches to 40x25 colour text (int 10h AH=00h, mode 1), the
// mode the program started next finds.
#include <stdint.h>

int main() {
  uint16_t function = 0x0001;
  asm volatile("int $0x10" : "+a"(function) : : "cc", "memory");
  return 0;
}
