#include "platform/sdl/window_manager_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The atoms of a property of type ATOM, at most capacity of them; 0 when the
// property is missing.
int ReadAtoms(Display* display, Window window, Atom property, Atom* atoms, int capacity) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, property, 0, capacity, False, XA_ATOM, &type, &format, &count, &remaining,
                         &value) != Success) {
    return 0;
  }
  int read = 0;
  if (type == XA_ATOM && format == 32) {
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(value);  // Xlib hands 32-bit items as longs
    for (; read < static_cast<int>(count) && read < capacity; ++read) atoms[read] = longs[read];
  }
  if (value != nullptr) XFree(value);
  return read;
}

// A window manager that follows the EWMH names a window of its own here.
bool WindowManagerRuns(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &remaining, &value) == Success;
  const bool runs = read && type == XA_WINDOW && count == 1;
  if (value != nullptr) XFree(value);
  return runs;
}

}  // namespace

bool FullScreenDroppedByWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (!WindowManagerRuns(display)) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom states[16];
  const int count = ReadAtoms(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", False), states, 16);
  for (int i = 0; i < count; ++i) {
    if (states[i] == fullScreen) return false;
  }
  return true;
}
