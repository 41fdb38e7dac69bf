// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT)
// end notice along its one way out, like a keystroke: the tick is detached,
// the display closed, exit code 0. Shared by the SDL and Wayland layers.
#pragma once

// Catches the four, each unless it was ignored when notice started (nohup):
// that one stays ignored. Before any display library starts, so that SDL
// keeps its own handlers out. No SA_RESTART: a wait wakes at once.
void CatchEndSignals();

// True once one of them came. Any thread.
bool EndSignalArrived();
