// The window that shows the frame, as the keyboard's event loop drives it.
#pragma once

// False when no window could be opened, or after the switch back to text.
bool ScreenIsOpen();

// Draws what changed since the last call (the rows holding a recoloured
// entry, or everything after RedrawWholeScreen) and shows it. Main thread.
void PresentScreenChanges();

// The next PresentScreenChanges draws the whole screen: after an expose or a
// change of size.
void RedrawWholeScreen();

// At most once a second: a window opened full screen that a window manager
// shows as an ordinary one asks for full screen again, a few times at most.
// A window manager that starts after the window showed takes it for an
// ordinary window, as the first request went to nobody. Main thread.
void KeepFullScreen();
