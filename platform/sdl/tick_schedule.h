// When each tick of the PC timer falls: 1,193,182 / 65,536 ticks a second.
#pragma once

#include <stdint.h>

constexpr uint64_t kTimerInputHz = 1193182;  // the PC timer's input clock
constexpr uint64_t kTimerDivisor = 65536;    // input cycles per tick

// Nanoseconds from the start of the ticking to tick n, rounded down. Exact for
// every n below 2^38 (over 400 years), so deadlines taken from it never drift.
uint64_t TickDeadlineNanoseconds(uint64_t tick);
