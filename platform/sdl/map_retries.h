// A window manager that starts at the moment notice maps its window can lose
// the map request; SDL then waits for ever for the window to show. While the
// window is being opened, a thread on an X connection of its own maps this
// process's still unmapped top-level windows again, once a second, so that
// the window manager, running by then, gets the request anew. A window still
// unmapped after half a minute will never show: notice then says so and
// ends with exit code 1 rather than wait unseen.
#pragma once

// Around SDL_CreateWindow on the X11 driver, from the main thread.
void StartMapRetries();
void StopMapRetries();
