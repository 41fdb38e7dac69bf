#include "platform/sdl/tick_schedule.h"

constexpr uint64_t kNanosecondsPerSecond = 1000000000;

// tick * divisor / input seconds, split so that no product passes 2^64.
uint64_t TickDeadlineNanoseconds(uint64_t tick) {
  const uint64_t wholeSeconds = tick / kTimerInputHz * kTimerDivisor;
  const uint64_t cycles = tick % kTimerInputHz * kTimerDivisor;  // < 2^37
  const uint64_t cycleSeconds = cycles / kTimerInputHz;
  const uint64_t cycleRest = cycles % kTimerInputHz;
  return (wholeSeconds + cycleSeconds) * kNanosecondsPerSecond + cycleRest * kNanosecondsPerSecond / kTimerInputHz;
}
