// StepPulse case by case, and TickHandler tick by tick on fresh channels.
#include <gtest/gtest.h>

#include <vector>

#include "notice/pulse.h"
#include "platform/fake/notice/notice_fake_platform.h"

namespace {

// The row gives the whole channel before one step, but only level and direction after it, as step
// and top must stay as they were.
struct StepCase {
  const char* name;
  PulseChannel before;
  int16_t levelAfter;
  bool risingAfter;
};

// clang-format off
//                                         level rising step top   level rising
const StepCase kStepCases[] = {
  {"16 falls by its step",                 {63, false, 6, 63},      57, false},
  {"16 overshoots 0 and turns",            { 3, false, 6, 63},       0, true },
  {"16 rises by its step",                 { 0, true,  6, 63},       6, true },
  {"16 overshoots its top and turns",      {60, true,  6, 63},      63, false},
  {"3 lands on its top, still rising",     {38, true,  2, 40},      40, true },
  {"3 at its top turns in place",          {40, true,  2, 40},      40, false},
  {"3 leaves its top",                     {40, false, 2, 40},      38, false},
  {"3 lands on 0, still falling",          { 2, false, 2, 40},       0, false},
  {"3 at 0 turns in place",                { 0, false, 2, 40},       0, true },
  {"3 leaves 0",                           { 0, true,  2, 40},       2, true },
};
// clang-format on

TEST(StepPulse, StepsTurnsAndClamps) {
  for (const StepCase& c : kStepCases) {
    // Stepping a copy leaves the table row intact, so its step and top can be compared afterwards.
    PulseChannel channel = c.before;
    StepPulse(&channel);
    EXPECT_EQ(channel.level, c.levelAfter) << c.name;
    EXPECT_EQ(channel.rising, c.risingAfter) << c.name;
    EXPECT_EQ(channel.step, c.before.step) << c.name;
    EXPECT_EQ(channel.top, c.before.top) << c.name;
  }
}

// Element i of both vectors is what tick i + 1 wrote, so the two can be compared at the same
// index.
struct TickWrites {
  std::vector<int> grey16;
  std::vector<int> grey3;
};

// Runs TickHandler on fresh channels and collects the greys it writes, after
// checking that every call writes 16 then 3, as greys, before stepping.
TickWrites RunTicks(int ticks) {
  ResetFakeNotice({0, 0});
  StartPulseChannels();
  TickWrites writes;
  for (int tick = 1; tick <= ticks; ++tick) {
    // The fake's record grows from tick to tick; this tick's two writes start at the size it had
    // before the call.
    const size_t first = FakeNoticeState().calls.size();
    // Copied before the call because the handler changes the channels: on the first tick 63 is
    // written, while pulse16 already stands at 57 afterwards.
    const PulseChannel shown16 = pulse16;
    const PulseChannel shown3 = pulse3;
    TickHandler();
    const std::vector<NoticeCallRecord>& calls = FakeNoticeState().calls;
    EXPECT_EQ(calls.size(), first + 2) << "tick " << tick;
    // Without two new records the indexing below could run past the end. The vectors then come
    // back short, which fails the caller's comparison or size check.
    if (calls.size() != first + 2) break;
    const NoticeCallRecord& a = calls[first];
    const NoticeCallRecord& b = calls[first + 1];
    EXPECT_EQ(a.entry, 16) << "tick " << tick;
    EXPECT_EQ(b.entry, 3) << "tick " << tick;
    for (const NoticeCallRecord* write : {&a, &b}) {
      EXPECT_EQ(write->call, NoticeCall::kSetPaletteEntry) << "tick " << tick;
      // With green and blue equal to red, red alone can stand for the grey level.
      EXPECT_EQ(write->green, write->red) << "tick " << tick;
      EXPECT_EQ(write->blue, write->red) << "tick " << tick;
    }
    // Shown: the levels the previous tick left, not those computed now.
    EXPECT_EQ(a.red, shown16.level) << "tick " << tick;
    EXPECT_EQ(b.red, shown3.level) << "tick " << tick;
    writes.grey16.push_back(a.red);
    writes.grey3.push_back(b.red);
  }
  return writes;
}

// Eleven steps down, the last from 3 clamped to 0 instead of -3, and eleven up, the last from 60
// clamped to 63 instead of 66. The 23rd value shows the round starting again.
TEST(TickHandler, Entry16GoesRoundIn22Ticks) {
  const std::vector<int> expected = {63, 57, 51, 45, 39, 33, 27, 21, 15, 9,  3, 0,
                                     6,  12, 18, 24, 30, 36, 42, 48, 54, 60, 63};
  EXPECT_EQ(RunTicks(23).grey16, expected);
}

// The step of 2 lands exactly on 40 and on 0, and the direction changes only when a step would go
// past them. That step is clamped to the same level, so each end is shown for two ticks: 21 levels
// each way, 42 in all.
TEST(TickHandler, Entry3ShowsBothEndsTwice) {
  const std::vector<int> expected = {
      0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40,  // 1-21
      40, 38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8,  6,  4,  2,  0,   // 22-42
      0,  2};                                                                              // 43-44
  EXPECT_EQ(RunTicks(44).grey3, expected);
}

// However long it runs: 16 repeats every 22 ticks, 3 every 42, the pair every
// 462 and never sooner.
TEST(TickHandler, KeepsItsPeriods) {
  constexpr int kTicks = 462 * 3;
  const TickWrites writes = RunTicks(kTicks);
  // RunTicks can stop early, so the size is checked before the loops index up to it.
  ASSERT_EQ(writes.grey16.size(), static_cast<size_t>(kTicks));
  for (int i = 0; i + 462 < kTicks; ++i) {
    ASSERT_EQ(writes.grey16[i], writes.grey16[i + 22]) << i;
    ASSERT_EQ(writes.grey3[i], writes.grey3[i + 42]) << i;
    ASSERT_GE(writes.grey16[i], 0);
    ASSERT_LE(writes.grey16[i], 63);
    ASSERT_GE(writes.grey3[i], 0);
    ASSERT_LE(writes.grey3[i], 40);
  }
  // 462 is the least common multiple of 22 and 42. Every shorter period must fail somewhere within
  // one cycle: after 22 ticks entry 16 is back at 63 but entry 3 shows 38 instead of 0, and after
  // 42 entry 3 is back while entry 16 shows 60. The highest index read is 461 + 461 = 922, well
  // inside the three cycles collected.
  for (int period = 1; period < 462; ++period) {
    bool repeats = true;
    for (int i = 0; i < 462 && repeats; ++i) {
      repeats = writes.grey16[i] == writes.grey16[i + period] && writes.grey3[i] == writes.grey3[i + period];
    }
    EXPECT_FALSE(repeats) << "the pair repeats after " << period << " ticks";
  }
}

}  // namespace
