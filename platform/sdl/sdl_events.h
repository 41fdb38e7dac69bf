// The main thread's event loop, shared by the keyboard and the tick.
#pragma once

// Tells the main thread, asleep in its event loop, that the colours changed.
// Any thread; several calls before the main thread wakes count as one.
void WakeForNewColours();

// Main thread, once SDL is up and before the tick starts.
void PrepareWakeForNewColours();
