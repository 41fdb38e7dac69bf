// The tick thread: runs never overlap, none comes after StopTicking or
// HaltTicking returns, the process ends cleanly while it ticks, and the
// palette it writes is read by another thread without a race (run under
// ThreadSanitizer with the tsan preset).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/shared_palette.h"
#include "platform/sdl/tick_thread.h"

namespace {

TickThread ticker;
SharedPalette palette;

std::atomic<int> runs{0};
std::atomic<int> afterRuns{0};
std::atomic<int> inFlight{0};
std::atomic<int> overlaps{0};

void ResetCounts() {
  runs = 0;
  afterRuns = 0;
  inFlight = 0;
  overlaps = 0;
}

// The first runs take longer than a tick, so the next ones are due at once.
void SlowAtFirstWork() {
  if (inFlight.fetch_add(1) != 0) ++overlaps;
  if (runs.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(80));
  ++runs;
  inFlight.fetch_sub(1);
}

void CountAfter() {
  if (afterRuns.load() >= runs.load() + 1) ++overlaps;  // after without its run
  ++afterRuns;
}

// Polls until the count reaches at least n; gives up after a generous while so
// that a broken ticker fails instead of hanging.
bool WaitForRuns(int n) {
  for (int i = 0; i < 2000 && runs.load() < n; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return runs.load() >= n;
}

TEST(TickThread, RunsOneAfterAnotherAndNotAfterStop) {
  for (int round = 0; round < 2; ++round) {  // a second start after a stop works too
    ResetCounts();
    StartTicking(&ticker, SlowAtFirstWork, CountAfter);
    ASSERT_TRUE(WaitForRuns(6)) << "round " << round;
    StopTicking(&ticker);
    const int stoppedAt = runs.load();
    EXPECT_EQ(afterRuns.load(), stoppedAt) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // more than two ticks
    EXPECT_EQ(runs.load(), stoppedAt) << "round " << round;
    EXPECT_EQ(overlaps.load(), 0) << "round " << round;
  }
}

TEST(TickThread, StopWithoutStartDoesNothing) {
  StopTicking(&ticker);
  StopTicking(&ticker);
}

void QuickWork() { ++runs; }
void Nothing() {}

// HaltTicking from another thread, or from the tick thread right after a run
// (where a lost display calls it): no run starts afterwards, and the thread
// can still be joined and started again.
std::atomic<bool> haltInAfterTick{false};
std::atomic<int> haltedAtRun{-1};

void HaltAfterThirdRun() {
  if (haltInAfterTick.load() && runs.load() == 3 && haltedAtRun.load() < 0) {
    HaltTicking(&ticker);
    haltedAtRun = runs.load();
  }
}

TEST(TickThread, NoRunAfterHalt) {
  for (bool fromTickThread : {false, true}) {
    ResetCounts();
    haltedAtRun = -1;
    haltInAfterTick = fromTickThread;
    StartTicking(&ticker, QuickWork, HaltAfterThirdRun);
    ASSERT_TRUE(WaitForRuns(3)) << "from tick thread " << fromTickThread;
    if (!fromTickThread) {
      HaltTicking(&ticker);
      haltedAtRun = runs.load();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // more than three ticks
    EXPECT_EQ(runs.load(), haltedAtRun.load()) << "from tick thread " << fromTickThread;
    StopTicking(&ticker);
  }
  ResetCounts();
  StartTicking(&ticker, QuickWork, Nothing);
  EXPECT_TRUE(WaitForRuns(2)) << "no start after a halt";
  StopTicking(&ticker);
}

// The process ends with the tick running, from the main thread or from the
// tick thread itself (as Xlib does when the display goes away): the code
// given to exit() comes out, not std::terminate's abort.
void ExitNow() { exit(4); }

TEST(TickThreadDeathTest, ExitWhileTickingKeepsTheExitCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        StartTicking(&ticker, QuickWork, Nothing);
        WaitForRuns(2);
        exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        StartTicking(&ticker, QuickWork, ExitNow);
        std::this_thread::sleep_for(std::chrono::seconds(30));
      },
      ::testing::ExitedWithCode(4), "");
}

std::atomic<int> greyTicks{0};

// Writes the entries as a tick does: a new grey on each run.
void WriteGreys() {
  const uint8_t grey = static_cast<uint8_t>(greyTicks.fetch_add(1) % 64);
  StoreSharedPaletteEntry(&palette, 16, {grey, grey, grey});
  StoreSharedPaletteEntry(
      &palette, 3, {static_cast<uint8_t>(63 - grey), static_cast<uint8_t>(63 - grey), static_cast<uint8_t>(63 - grey)});
}

TEST(TickThread, PaletteWritesReachTheReaderWhole) {
  ResetSharedPalette(&palette);
  greyTicks = 0;
  WriteGreys();  // entry 3 is cyan by default
  StartTicking(&ticker, WriteGreys, Nothing);
  int torn = 0;
  int changesSeen = 0;
  for (int i = 0; i < 4000 && greyTicks.load() < 8; ++i) {
    const PaletteChanges changes = TakeSharedPaletteChanges(&palette);
    if (EntryChanged(changes, 16)) ++changesSeen;
    for (uint8_t entry : {uint8_t{16}, uint8_t{3}}) {
      const VgaColour colour = LoadSharedPaletteEntry(palette, entry);
      if (colour.green != colour.red || colour.blue != colour.red) ++torn;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  StopTicking(&ticker);
  EXPECT_GE(greyTicks.load(), 8);
  EXPECT_GT(changesSeen, 1);
  EXPECT_EQ(torn, 0);
}

}  // namespace
