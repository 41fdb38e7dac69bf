// setup on a POSIX terminal.
#include <stdio.h>

#include "platform/posix/terminal/terminal.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

int main() {
  if (!TerminalIsAvailable()) {
    fputs("setup: needs a terminal on its standard input and output\n", stderr);
    return 2;
  }
  const int exitCode = RunSetup();
  PlatformEnd();
  return exitCode;
}
