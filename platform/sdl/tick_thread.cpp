#include "platform/sdl/tick_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/tick_schedule.h"

namespace {

std::mutex stopMutex;
std::condition_variable stopRequested;
bool stopping = false;  // guarded by stopMutex
std::thread ticker;

void RunTicks(TickWork work, TickWork afterTick, std::chrono::steady_clock::time_point start) {
  std::unique_lock<std::mutex> lock(stopMutex);
  for (uint64_t tick = 1;; ++tick) {
    const auto deadline = start + std::chrono::nanoseconds(TickDeadlineNanoseconds(tick));
    if (stopRequested.wait_until(lock, deadline, [] { return stopping; })) return;
    // The work runs unlocked, so StopTicking never waits for a lock it holds;
    // it still waits for this run to end, by joining the thread.
    lock.unlock();
    work();
    afterTick();
    lock.lock();
  }
}

}  // namespace

void StartTicking(TickWork work, TickWork afterTick) {
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopping = false;
  }
  ticker = std::thread(RunTicks, work, afterTick, std::chrono::steady_clock::now());
}

void StopTicking() {
  if (!ticker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopping = true;
  }
  stopRequested.notify_one();
  ticker.join();
}
