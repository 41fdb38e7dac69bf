// The PC timer tick on a thread of its own: runs the tick work at the exact
// rate of tick_schedule.h, from absolute deadlines, one run after the other.
#pragma once

#include "notice/notice_platform.h"

// Starts the thread. Tick n runs at n tick periods after this call; a run
// that ends late is followed at once by the next due one, so the rate holds
// and no run overlaps another. afterTick runs on the same thread right after
// each run of work (it tells the display to show the new colours).
// Pre: not ticking.
void StartTicking(TickWork work, TickWork afterTick);

// Ends the thread: once this returns, neither function runs again. Does
// nothing when not ticking.
void StopTicking();
