#include "platform/sdl/tick_thread.h"

#include <stdlib.h>

#include <chrono>

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

// The ticker whose loop runs on this thread, if any.
thread_local const TickThread* tickerOfThisThread = nullptr;

// exit() calls its functions without an argument: the ticker it halts, the
// one started last.
std::atomic<TickThread*> tickerToHaltAtExit{nullptr};

void HaltTickerAtExit() {
  TickThread* ticker = tickerToHaltAtExit.load();
  if (ticker != nullptr) HaltTicking(ticker);
}

// Says so when RunTicks returns, by whichever way.
struct EndNotice {
  TickThread* ticker;
  ~EndNotice() {
    {
      std::lock_guard<std::mutex> lock(ticker->stopMutex);
      ticker->ended = true;
    }
    ticker->loopEnded.notify_all();
  }
};

void RunTicks(TickThread* ticker, TickWork work, TickWork afterTick, std::chrono::steady_clock::time_point start) {
  tickerOfThisThread = ticker;
  const EndNotice endNotice{ticker};
  std::unique_lock<std::mutex> lock(ticker->stopMutex);
  for (uint64_t tick = 1;; ++tick) {
    const auto deadline = start + std::chrono::nanoseconds(TickDeadlineNanoseconds(tick));
    if (ticker->stopRequested.wait_until(lock, deadline, [ticker] { return ticker->stopping; })) return;
    // The work runs without stopMutex, so StopTicking never waits for a lock
    // it holds; it still waits for this run to end, by joining the thread.
    lock.unlock();
    {
      std::lock_guard<std::mutex> running(ticker->workMutex);
      if (ticker->halted.load()) return;
      work();
    }
    afterTick();
    lock.lock();
  }
}

void RequestStop(TickThread* ticker) {
  {
    std::lock_guard<std::mutex> lock(ticker->stopMutex);
    ticker->stopping = true;
  }
  ticker->stopRequested.notify_one();
}

}  // namespace

// tick * divisor / input seconds, split so that no product passes 2^64.
uint64_t TickDeadlineNanoseconds(uint64_t tick) {
  const uint64_t wholeSeconds = tick / kTimerInputHz * kTimerDivisor;
  const uint64_t cycles = tick % kTimerInputHz * kTimerDivisor;  // < 2^37
  const uint64_t cycleSeconds = cycles / kTimerInputHz;
  const uint64_t cycleRest = cycles % kTimerInputHz;
  return (wholeSeconds + cycleSeconds) * kNanosecondsPerSecond + cycleRest * kNanosecondsPerSecond / kTimerInputHz;
}

void StartTicking(TickThread* ticker, TickWork work, TickWork afterTick) {
  static const bool haltAtExit = atexit(HaltTickerAtExit) == 0;
  (void)haltAtExit;
  tickerToHaltAtExit.store(ticker);
  {
    std::lock_guard<std::mutex> lock(ticker->stopMutex);
    ticker->stopping = false;
    ticker->ended = false;
  }
  ticker->halted.store(false);
  ticker->thread = std::thread(RunTicks, ticker, work, afterTick, std::chrono::steady_clock::now());
}

void StopTicking(TickThread* ticker) {
  if (!ticker->thread.joinable()) return;
  RequestStop(ticker);
  ticker->thread.join();
}

void HaltTicking(TickThread* ticker) {
  const bool onTickThread = tickerOfThisThread == ticker;
  if (onTickThread) {
    // Not inside the work (nothing it calls leads here), so no lock: the
    // check before the next run ends the thread.
    ticker->halted.store(true);
  } else {
    std::lock_guard<std::mutex> lock(ticker->workMutex);
    ticker->halted.store(true);
  }
  RequestStop(ticker);
  if (onTickThread) return;
  // Stopped, the thread ends at once, unless it is held up outside the work
  // (on a lost display, in Xlib): then it is left to the end of the process.
  std::unique_lock<std::mutex> lock(ticker->stopMutex);
  if (ticker->loopEnded.wait_for(lock, std::chrono::milliseconds(200), [ticker] { return ticker->ended; }) &&
      ticker->thread.joinable()) {
    lock.unlock();
    ticker->thread.join();
  }
}
