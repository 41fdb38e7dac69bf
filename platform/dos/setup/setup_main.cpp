// setup on DOS: the exit code goes back through int 21h AH=4Ch (start stub).
#include "platform/dos/setup/dos_critical_errors.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

int main() {
  FailCriticalErrors();
  const int exitCode = RunSetup();
  PlatformEnd();
  RestoreCriticalErrors();
  return exitCode;
}
