// What the window manager made of notice's window, read from the X server.
#pragma once

#include <SDL.h>

// True when a window manager runs on the window's X display and shows the
// window without the full-screen state. False on drivers other than X11.
bool FullScreenDroppedByWindowManager(SDL_Window* window);
