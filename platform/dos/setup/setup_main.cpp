// setup on DOS: the exit code goes back through int 21h AH=4Ch (start stub).
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

int main() {
  const int exitCode = RunSetup();
  PlatformEnd();
  return exitCode;
}
