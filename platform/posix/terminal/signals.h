// The signals of setup on a terminal. Every signal whose default action ends
// the process (the faults, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, the
// real-time signals and the rest) first gives the terminal back
// (RestoreTerminalFromSignal) and then ends the process by that same signal;
// a second one ends it at once. A signal the parent left ignored stays
// ignored, except the faults. SIGTSTP stops with the terminal given back, and
// SIGCONT and SIGWINCH ask for a full redraw and wake the key read.
#pragma once

// Installs the handlers and makes the wake pipe. Called once, by the first
// entry point of the terminal layer.
void InstallSignalHandlers();

// The read end of the pipe a handler writes a byte to, to wake a poll for
// keys; -1 when there is none. DrainWakePipe empties it.
int WakePipe();
void DrainWakePipe();

// True after SIGCONT or SIGWINCH until taken: the terminal's contents or size
// may have changed, so the next frame draws everything.
bool RedrawRequested();
bool TakeRedrawRequest();

// Bracket the writing of a frame: a SIGTSTP in between stops the process only
// at EndFrame, so that no part of a frame lands on the user's screen.
void BeginFrame();
void EndFrame();
