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
// nothing when not ticking. Not from the tick thread itself.
void StopTicking();

// For ways out of the program other than the main flow (the process ending
// while the tick runs, the display lost): from any thread, the tick thread
// included, waiting only for a run of the work in progress and, off the tick
// thread, a moment for the thread to end (then it is joined; one held up
// elsewhere is left to the end of the process). Once it returns no run of
// the work starts again (afterTick may still be under way). Also done by exit() whenever the
// process ends with the tick running, so that ending never aborts.
void HaltTicking();
