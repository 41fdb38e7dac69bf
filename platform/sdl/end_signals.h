// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT)
// end notice along its one way out, like a keystroke: the tick is detached,
// the window closed, exit code 0.
#pragma once

// Catches the four, each unless it was ignored when notice started (nohup):
// that one stays ignored. Before SDL starts, so that SDL keeps its own
// handlers out.
void CatchEndSignals();

// True once one of them came. Any thread. The main thread notices it at its
// next wake, within a tick.
bool EndSignalArrived();
