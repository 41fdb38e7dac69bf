// The grey levels that entries 16 and 3 show tick by tick, worked out as a
// plain loop apart from the program's own code, for the tools that check a
// screen of notice: 16 from 63 down by 6, 3 from 0 up by 2, each turning
// where a step would leave 0..top.
#pragma once

constexpr int kPulseCycle = 462;  // ticks after which both entries repeat

struct PulseLevels {
  int grey16[kPulseCycle];  // level shown on tick n + 1
  int grey3[kPulseCycle];
};

inline PulseLevels ExpectedPulseLevels() {
  PulseLevels levels;
  int level16 = 63, level3 = 0;
  bool rising16 = false, rising3 = true;
  for (int n = 0; n < kPulseCycle; ++n) {
    levels.grey16[n] = level16;
    levels.grey3[n] = level3;
    level16 += rising16 ? 6 : -6;
    if (level16 > 63) level16 = 63, rising16 = false;
    if (level16 < 0) level16 = 0, rising16 = true;
    level3 += rising3 ? 2 : -2;
    if (level3 > 40) level3 = 40, rising3 = false;
    if (level3 < 0) level3 = 0, rising3 = true;
  }
  return levels;
}
