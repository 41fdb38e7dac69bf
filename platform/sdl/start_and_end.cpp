#include "platform/sdl/start_and_end.h"

#include <stdio.h>

namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// A relative WAYLAND_DISPLAY is a socket in XDG_RUNTIME_DIR, and there is no
// such socket without it.
bool WaylandReachable(const DisplayEnvironment& environment) {
  if (!Set(environment.waylandDisplay)) return false;
  return environment.waylandDisplay[0] == '/' || Set(environment.runtimeDir);
}

constexpr char kLead[] = "notice: no display to show the picture on";

}  // namespace

const char* VideoDriversFor(const DisplayEnvironment& environment) {
  const bool x = Set(environment.display);
  const bool wayland = WaylandReachable(environment);
  if (x && wayland) return "x11,wayland";
  if (x) return "x11";
  if (wayland) return "wayland";
  if (Set(environment.waylandDisplay)) return nullptr;
  return "KMSDRM";
}

bool WaylandOnly(const DisplayEnvironment& environment) {
  return !Set(environment.display) && !Set(environment.driverAsked) && WaylandReachable(environment);
}

void DescribeNoDisplay(const DisplayEnvironment& environment, char* line, size_t size) {
  if (size == 0) return;
  const char* display = environment.display;
  const char* wayland = environment.waylandDisplay;
  const char* unreachable = Set(wayland) && !WaylandReachable(environment) ? " (XDG_RUNTIME_DIR is not set)" : "";
  if (Set(environment.driverAsked)) {
    snprintf(line, size, "%s: SDL_VIDEODRIVER \"%s\" opened none", kLead, environment.driverAsked);
  } else if (Set(display) && Set(wayland)) {
    snprintf(line, size, "%s: cannot open DISPLAY \"%s\" nor WAYLAND_DISPLAY \"%s\"%s", kLead, display, wayland,
             unreachable);
  } else if (Set(display)) {
    snprintf(line, size, "%s: cannot open DISPLAY \"%s\"", kLead, display);
  } else if (Set(wayland)) {
    snprintf(line, size, "%s: cannot open WAYLAND_DISPLAY \"%s\"%s", kLead, wayland, unreachable);
  } else {
    snprintf(line, size, "%s: DISPLAY is not set (nor WAYLAND_DISPLAY)", kLead);
  }
  // A value may hold anything, a line break too: the message stays one line.
  for (char* c = line; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  }
}

// The keys without a character that the PC keyboard has and that queue a
// keystroke whatever the modifiers (a scan code with a zero character).
// clang-format off
static constexpr SDL_Keycode kPcKeysWithoutCharacter[] = {
  SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4, SDLK_F5, SDLK_F6,
  SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12,
  SDLK_INSERT, SDLK_HOME, SDLK_PAGEUP, SDLK_END, SDLK_PAGEDOWN,
  SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_UP,
  SDLK_KP_DIVIDE, SDLK_KP_MULTIPLY, SDLK_KP_MINUS, SDLK_KP_PLUS, SDLK_KP_ENTER,
  SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4, SDLK_KP_6,
  SDLK_KP_7, SDLK_KP_8, SDLK_KP_9, SDLK_KP_0, SDLK_KP_PERIOD,
};
// clang-format on

bool MakesKeystroke(SDL_Keycode key, Uint16 modifiers) {
  // Keys that give a character (Enter, Esc, Tab, Backspace and Delete among
  // them) have it as their code; every other key is named by its scan code.
  if ((key & SDLK_SCANCODE_MASK) == 0) return key != SDLK_UNKNOWN;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  switch (key) {
    case SDLK_PRINTSCREEN:
      return ctrl && !alt;
    case SDLK_PAUSE:
      return ctrl;
    case SDLK_KP_5:
      return ((modifiers & KMOD_NUM) != 0) != ((modifiers & KMOD_SHIFT) != 0);
    default:
      break;
  }
  for (SDL_Keycode pcKey : kPcKeysWithoutCharacter) {
    if (key == pcKey) return true;
  }
  return false;
}
