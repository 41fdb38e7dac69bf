// The tick thread: runs never overlap, none comes after StopTicking returns,
// and the palette it writes is read by another thread without a race (run
// under ThreadSanitizer with the tsan preset).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sdl/shared_palette.h"
#include "platform/sdl/tick_thread.h"

namespace {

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
    StartTicking(SlowAtFirstWork, CountAfter);
    ASSERT_TRUE(WaitForRuns(6)) << "round " << round;
    StopTicking();
    const int stoppedAt = runs.load();
    EXPECT_EQ(afterRuns.load(), stoppedAt) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // more than two ticks
    EXPECT_EQ(runs.load(), stoppedAt) << "round " << round;
    EXPECT_EQ(overlaps.load(), 0) << "round " << round;
  }
}

TEST(TickThread, StopWithoutStartDoesNothing) {
  StopTicking();
  StopTicking();
}

std::atomic<int> greyTicks{0};

// Writes the entries as a tick does: a new grey on each run.
void WriteGreys() {
  const uint8_t grey = static_cast<uint8_t>(greyTicks.fetch_add(1) % 64);
  StoreSharedPaletteEntry(16, {grey, grey, grey});
  StoreSharedPaletteEntry(3, {static_cast<uint8_t>(63 - grey), static_cast<uint8_t>(63 - grey),
                              static_cast<uint8_t>(63 - grey)});
}

void Nothing() {}

TEST(TickThread, PaletteWritesReachTheReaderWhole) {
  ResetSharedPalette();
  greyTicks = 0;
  WriteGreys();  // entry 3 is cyan by default
  StartTicking(WriteGreys, Nothing);
  int torn = 0;
  int changesSeen = 0;
  for (int i = 0; i < 4000 && greyTicks.load() < 8; ++i) {
    const PaletteChanges changes = TakeSharedPaletteChanges();
    if (EntryChanged(changes, 16)) ++changesSeen;
    for (uint8_t entry : {uint8_t{16}, uint8_t{3}}) {
      const VgaColour colour = LoadSharedPaletteEntry(entry);
      if (colour.green != colour.red || colour.blue != colour.red) ++torn;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  StopTicking();
  EXPECT_GE(greyTicks.load(), 8);
  EXPECT_GT(changesSeen, 1);
  EXPECT_EQ(torn, 0);
}

}  // namespace
