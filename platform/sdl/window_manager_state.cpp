#include "platform/sdl/window_manager_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/sdl/x11_property.h"

namespace {

// A window manager that follows the EWMH names a window of its own here.
bool WindowManagerRuns(Display* display) {
  unsigned long check = 0;
  const Atom checkAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  return ReadProperty32(display, DefaultRootWindow(display), checkAtom, XA_WINDOW, &check, 1) == 1;
}

}  // namespace

bool FullScreenDroppedByWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!WindowManagerRuns(display)) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  unsigned long states[16];
  const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
  const int count = ReadProperty32(display, info.info.x11.window, stateAtom, XA_ATOM, states, 16);
  for (int i = 0; i < count; ++i) {
    if (states[i] == fullScreen) return false;
  }
  return true;
}
