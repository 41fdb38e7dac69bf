// setup's screen and keyboard on a POSIX terminal: the screen and keyboard
// functions of setup/setup_platform.h, drawn with the screen writer and read
// with the key decoder.
//
// The terminal is standard input (keys, modes) and standard output (drawing).
// PlatformBreakCheckingOff puts it into raw mode; the first full-screen model
// presented switches to the alternate screen; PlatformEnd, SIGTERM, SIGHUP,
// SIGQUIT, SIGINT and the fatal signals give it back as it was. SIGTSTP
// suspends with the terminal restored and SIGCONT resumes with a full
// redraw, as does SIGWINCH. A terminal smaller than 80x25 shows a request to
// enlarge it instead of a full-screen model.
#pragma once

// True when standard input and standard output are both terminals. main
// checks it before anything else; the other functions assume it.
bool TerminalIsAvailable();
