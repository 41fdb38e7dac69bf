// The paste floor: takes the terminal out of line mode and reads what comes
// in reads as large as the terminal gives, doing nothing with it, until
// the end of input or a read fails.
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios modes;
  if (tcgetattr(0, &modes) != 0) return 1;
  cfmakeraw(&modes);
  if (tcsetattr(0, TCSANOW, &modes) != 0) return 1;
  static char buffer[1 << 16];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
