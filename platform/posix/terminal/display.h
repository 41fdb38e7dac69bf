// The screen on the terminal: keeps the model last presented and draws it,
// through the view (view.h) the terminal's size allows, only when asked, as
// the changes from what the terminal shows. Called by the entry points in
// terminal.cpp, in the main flow only.
#pragma once

#include "setup/console/screen.h"

// Reads what the terminal can do (terminal_type.h) and how it shows glyphs
// in the locale's character set, named by `codeset` (charset.h). Called
// once, first.
void StartDisplay(const char* codeset);

// The terminal shows this now (the program's start).
void SetShownScreen(const Screen& screen);

// Keeps the model to draw; nothing is written yet.
void SetPresentedScreen(const Screen& screen);

// Draws the model last presented unless the terminal shows it already (after
// SIGWINCH or SIGCONT everything is drawn again). With `beep`, the bell
// follows in the same write. A full-screen model first enters full screen.
void DrawPresentedScreen(bool beep);

// True when the next draw enters full screen: the model presented is a full
// screen one and the terminal does not show full screen now.
bool FullScreenPending();

// True while the user cannot see the model: the request to enlarge is shown,
// or a resize has just made the terminal too small.
bool ModelIsHidden();

// For an inline model at the end: moves to a line of its own below the lines
// written, for the shell to go on.
void EndInlineScreen();
