// setup's screen and keyboard on a POSIX terminal: the screen and keyboard
// functions of setup/setup_platform.h (terminal.cpp), on standard input (keys,
// modes) and standard output (drawing). How a 24-row or smaller terminal
// shows the screen: view.h; signals and the restore: signals.h, restore.h.
#pragma once

// True when standard input and standard output are both terminals. main
// checks it before anything else; the other functions assume it.
bool TerminalIsAvailable();
