#include "platform/sdl/tick_thread.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/tick_schedule.h"

namespace {

std::mutex stopMutex;
std::condition_variable stopRequested;
bool stopping = false;  // guarded by stopMutex
std::condition_variable tickerEnded;
bool ended = false;  // guarded by stopMutex: RunTicks has returned

// Held for each run of the work, which never blocks: HaltTicking waits on it
// for the run in progress and no longer.
std::mutex workMutex;
std::atomic<bool> halted{false};  // set with workMutex held, except on the tick thread

thread_local bool onTickThread = false;

// A thread still running when the process ends (exit() called while ticking,
// by a library or on the tick thread itself) is let go rather than taking the
// process down with std::terminate: HaltTicking has stopped its work by then.
struct TickerThread {
  std::thread thread;
  ~TickerThread() {
    if (thread.joinable()) thread.detach();
  }
};
TickerThread ticker;

// Says so when RunTicks returns, by whichever way.
struct EndNotice {
  ~EndNotice() {
    {
      std::lock_guard<std::mutex> lock(stopMutex);
      ended = true;
    }
    tickerEnded.notify_all();
  }
};

void RunTicks(TickWork work, TickWork afterTick, std::chrono::steady_clock::time_point start) {
  onTickThread = true;
  const EndNotice endNotice;
  std::unique_lock<std::mutex> lock(stopMutex);
  for (uint64_t tick = 1;; ++tick) {
    const auto deadline = start + std::chrono::nanoseconds(TickDeadlineNanoseconds(tick));
    if (stopRequested.wait_until(lock, deadline, [] { return stopping; })) return;
    // The work runs without stopMutex, so StopTicking never waits for a lock
    // it holds; it still waits for this run to end, by joining the thread.
    lock.unlock();
    {
      std::lock_guard<std::mutex> running(workMutex);
      if (halted.load()) return;
      work();
    }
    afterTick();
    lock.lock();
  }
}

void RequestStop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopping = true;
  }
  stopRequested.notify_one();
}

}  // namespace

void StartTicking(TickWork work, TickWork afterTick) {
  static const bool haltAtExit = atexit(HaltTicking) == 0;
  (void)haltAtExit;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopping = false;
    ended = false;
  }
  halted.store(false);
  ticker.thread = std::thread(RunTicks, work, afterTick, std::chrono::steady_clock::now());
}

void StopTicking() {
  if (!ticker.thread.joinable()) return;
  RequestStop();
  ticker.thread.join();
}

void HaltTicking() {
  if (onTickThread) {
    // Not inside the work (nothing it calls leads here), so no lock: the
    // check before the next run ends the thread.
    halted.store(true);
  } else {
    std::lock_guard<std::mutex> lock(workMutex);
    halted.store(true);
  }
  RequestStop();
  if (onTickThread) return;
  // Stopped, the thread ends at once, unless it is held up outside the work
  // (on a lost display, in Xlib): then it is left to the end of the process.
  std::unique_lock<std::mutex> lock(stopMutex);
  if (tickerEnded.wait_for(lock, std::chrono::milliseconds(200), [] { return ended; }) && ticker.thread.joinable()) {
    lock.unlock();
    ticker.thread.join();
  }
}
