// The start-up floor: writes the bytes of setup's first menu, which the
// bench puts in first_menu.h (kFirstMenu), to the terminal in one write, then
// waits for a key as setup does.
#include <unistd.h>

#include "first_menu.h"

int main(void) {
  const unsigned char* next = kFirstMenu;
  size_t left = sizeof kFirstMenu;
  while (left > 0) {
    ssize_t written = write(1, next, left);
    if (written <= 0) return 1;
    next += written;
    left -= (size_t)written;
  }
  char key;
  return read(0, &key, 1) == 1 ? 0 : 1;
}
