// The start-up floor: takes the terminal out of line mode, as setup does, so
// that the bytes go out as they are, writes the bytes of setup's first menu,
// which the bench puts in first_menu.h (kFirstMenu), in one write, then waits
// for a key.
#include <termios.h>
#include <unistd.h>

#include "first_menu.h"

int main(void) {
  struct termios modes;
  if (tcgetattr(0, &modes) != 0) return 1;
  cfmakeraw(&modes);
  if (tcsetattr(0, TCSANOW, &modes) != 0) return 1;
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
