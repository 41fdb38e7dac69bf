// notice on Linux: the notice program over the SDL2 platform.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "notice/notice_flow.h"
#include "platform/program_name.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/notice_layers.h"
#include "platform/sdl/sdl_notice.h"
#include "platform/sdl/start_and_end.h"

namespace {

constexpr char kHelp[] =
    "Shows the TuneYard notice picture over the whole screen and pulses its\n"
    "name and notice lines on every timer tick until a key is pressed.\n"
    "\n"
    "Keys: any keystroke ends it; Shift, Ctrl, Alt or Super alone, Print\n"
    "Screen, Pause and keypad 5 do not. Closing the window ends it too.\n"
    "\n"
    "Exit codes: 0 after a key, the window closed or a signal; 1 when no\n"
    "display can show the picture or the display went away.\n";

// The picture reads no command line, as on DOS, and whoever starts it may
// pass anything; only a lone --help or --version is answered, without
// opening a display. Returns true when it answered.
bool AnsweredHelpOrVersion(int argc, char** argv) {
  if (argc != 2) return false;
  if (strcmp(argv[1], "--help") == 0) {
    printf("Usage: %s [--help | --version]\n\n%s", ProgramName(argv[0], "notice"), kHelp);
    return true;
  }
  if (strcmp(argv[1], "--version") == 0) {
    printf("TuneYard notice %s\n", TUNEYARD_VERSION);
    return true;
  }
  return false;
}

// notice writes no text of its own but for its one line on failure; SDL's
// log would add its own on the way.
void LogNothing(void*, int, SDL_LogPriority, const char*) {}

// SDL talks to the session bus (screen saver, input methods) when there is
// one. Where none is named, libdbus would start one of its own (dbus-launch
// with a dbus-daemon behind it) that outlives notice: SDL is kept off the
// bus then, unless the user's own bus waits at its usual place.
void StayOffAnUnnamedSessionBus() {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return;
  const char* runtimeDir = getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && runtimeDir[0] == '/') {
    char userBus[4096];
    struct stat bus {};
    if (snprintf(userBus, sizeof userBus, "%s/bus", runtimeDir) < static_cast<int>(sizeof userBus) &&
        stat(userBus, &bus) == 0 && S_ISSOCK(bus.st_mode)) {
      return;
    }
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The PC always has a display. Here there may be none; SDL would then fall
// back to drivers that show nothing and take no keys, and the program would
// wait for ever for a key nobody can press. Only the displays the
// environment names are tried, unless SDL_VIDEODRIVER says otherwise.
bool OpenDisplay(const DisplayEnvironment& environment) {
  bool tried = true;
  if (environment.driverAsked == nullptr || environment.driverAsked[0] == '\0') {
    const char* drivers = VideoDriversFor(environment);
    tried = drivers != nullptr;
    if (tried) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  }
  if (tried && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  char line[512];
  DescribeNoDisplay(environment, line, sizeof line);
  fprintf(stderr, "%s\n", line);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredHelpOrVersion(argc, argv)) return 0;
  CatchEndSignals();
  const DisplayEnvironment environment{getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("XDG_RUNTIME_DIR"),
                                       getenv("SDL_VIDEODRIVER")};
  if (WaylandOnly(environment)) {
    if (!OpenWaylandDisplay()) return 1;
    UseNoticeLayer(&kWaylandLayer);
    return RunNotice();
  }
  SDL_LogSetOutputFunction(LogNothing, nullptr);
  StayOffAnUnnamedSessionBus();
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  if (!OpenDisplay(environment)) {
    SDL_Quit();
    return 1;
  }
  EndOnLostDisplay();
  return RunNotice();
}
