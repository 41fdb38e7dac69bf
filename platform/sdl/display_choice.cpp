/*
 * Turns the display variables into SDL's driver list, and into a one-line message when opening
 * fails. Both paths judge a Wayland name by the same reachability test, so the message can give
 * the reason Wayland was left out.
 */
#include "platform/sdl/display_choice.h"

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
  // Reached with, say, WAYLAND_DISPLAY "wayland-0" but neither DISPLAY nor XDG_RUNTIME_DIR: a
  // session was named, so null reports failure instead of trying the console.
  if (Set(environment.waylandDisplay)) return nullptr;
  return "KMSDRM";
}

void DescribeNoDisplay(const DisplayEnvironment& environment, char* line, size_t size) {
  // With no room even for the terminator, snprintf would write nothing and the last loop would
  // read past the buffer.
  if (size == 0) return;
  const char* display = environment.display;
  const char* wayland = environment.waylandDisplay;
  const char* unreachable = Set(wayland) && !WaylandReachable(environment) ? " (XDG_RUNTIME_DIR is not set)" : "";
  // Tested first because a driver the user set bypasses VideoDriversFor.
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
    // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
    // characters, so UTF-8 survives.
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) *c = '?';
  }
}
