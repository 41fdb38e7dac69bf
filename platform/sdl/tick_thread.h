// The PC timer tick on a thread of its own: when each tick falls, 1,193,182 /
// 65,536 ticks a second, and the thread that runs the tick work at that rate,
// from absolute deadlines, one run after the other.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "notice/notice_platform.h"

constexpr uint64_t kTimerInputHz = 1193182;  // the PC timer's input clock
constexpr uint64_t kTimerDivisor = 65536;    // input cycles per tick

// Nanoseconds from the start of the ticking to tick n, rounded down. Exact for
// every n below 2^38 (over 400 years), so deadlines taken from it never drift.
uint64_t TickDeadlineNanoseconds(uint64_t tick);

// One tick thread and what it shares with the threads that stop it.
struct TickThread {
  std::mutex stopMutex;
  std::condition_variable stopRequested;
  bool stopping = false;  // guarded by stopMutex
  std::condition_variable loopEnded;
  bool ended = false;  // guarded by stopMutex: the thread's loop has returned
  // Held for each run of the work, which never blocks: HaltTicking waits on it
  // for the run in progress and no longer.
  std::mutex workMutex;
  std::atomic<bool> halted{false};  // set with workMutex held, except on the tick thread
  std::thread thread;

  // A thread still running when the process ends (exit() called while
  // ticking, by a library or on the tick thread itself) is let go rather than
  // taking the process down with std::terminate: HaltTicking has stopped its
  // work by then.
  ~TickThread() {
    if (thread.joinable()) thread.detach();
  }
};

// Starts the thread. Tick n runs at n tick periods after this call; a run
// that ends late is followed at once by the next due one, so the rate holds
// and no run overlaps another. afterTick runs on the same thread right after
// each run of work (it tells the display to show the new colours).
// Pre: this ticker is not ticking.
void StartTicking(TickThread* ticker, TickWork work, TickWork afterTick);

// Ends the thread: once this returns, neither function runs again. Does
// nothing when not ticking. Not from the tick thread itself.
void StopTicking(TickThread* ticker);

// For ways out of the program other than the main flow (the process ending
// while the tick runs, the display lost): from any thread, the tick thread
// included, waiting only for a run of the work in progress and, off the tick
// thread, a moment for the thread to end (then it is joined; one held up
// elsewhere is left to the end of the process). Once it returns no run of
// the work starts again (afterTick may still be under way). Also done by
// exit() for the ticker started last whenever the process ends with it
// running, so that ending never aborts.
void HaltTicking(TickThread* ticker);
