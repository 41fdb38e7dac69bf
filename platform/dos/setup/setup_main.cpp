// setup on DOS: the exit code goes back through int 21h AH=4Ch (start stub).
#include "platform/dos/setup/critical_errors.h"
#include "platform/dos/setup/video_state.h"
#include "setup/setup_platform.h"
#include "setup/setup_program.h"

int main() {
  FailCriticalErrors();
  PrepareVideo();
  const int exitCode = RunSetup();
  PlatformEnd();
  RestoreVideo();
  RestoreCriticalErrors();
  return exitCode;
}
