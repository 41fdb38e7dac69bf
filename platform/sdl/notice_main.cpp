// notice on Linux: the notice program over the SDL2 platform.
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "notice/notice_flow.h"

namespace {

// The PC always has a display. Here there may be none (no X or Wayland
// session): SDL then falls back to drivers that show nothing and take no
// keys, and the program would wait for ever for a key nobody can press. Those
// drivers are used only when asked for by name in SDL_VIDEODRIVER.
bool DisplayAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
  if (invisible && getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetError("only the invisible \"%s\" video driver is available", driver);
    return false;
  }
  return true;
}

}  // namespace

int main() {
  if (!DisplayAvailable()) {
    fprintf(stderr, "notice: no display to show the picture on: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  return RunNotice();
}
