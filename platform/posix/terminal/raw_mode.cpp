#include "platform/posix/terminal/raw_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t rawModeWanted = 0;
volatile sig_atomic_t rawModeSet = 0;  // savedModes hold the user's
struct termios savedModes;
struct termios rawModes;

}  // namespace

void SetRawMode() {
  if (!rawModeSet && tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
  rawModes = savedModes;
  rawModes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  rawModes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  rawModes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  rawModes.c_cc[VMIN] = 1;
  rawModes.c_cc[VTIME] = 0;
  rawModeSet = 1;  // before the change, so that a signal in between still puts the modes back
  if (tcsetattr(STDIN_FILENO, TCSANOW, &rawModes) != 0) rawModeSet = 0;
}

void PutBackUserModes() {
  if (rawModeSet) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    rawModeSet = 0;
  }
}

bool RawModeIsSet() { return rawModeSet != 0; }

void SetRawModeWanted(bool wanted) { rawModeWanted = wanted ? 1 : 0; }

bool RawModeIsWanted() { return rawModeWanted != 0; }
