// The palette pulse: two grey-level oscillators, one for palette entry 16 and
// one for entry 3, stepped once per timer tick.
#pragma once

#include <stdint.h>

struct PulseChannel {
  int16_t level;  // grey to show on the next tick; leaves 0..top only inside a step
  bool rising;    // direction of the next step
  uint8_t step;   // added or taken away per tick
  uint8_t top;    // highest level; the lowest is always 0
};

constexpr uint8_t kPulse16Entry = 16;
constexpr uint8_t kPulse3Entry = 3;

// clang-format off
//                                      level  rising  step  top
constexpr PulseChannel kPulse16Start = {   63, false,     6,  63};
constexpr PulseChannel kPulse3Start  = {    0, true,      2,  40};
// clang-format on

// Owned by the main flow until the tick is attached, by TickHandler after.
extern PulseChannel pulse16;
extern PulseChannel pulse3;

// Advances the channel by one tick. It turns on the step that would leave
// 0..top, clamped to that end; a level landing exactly on an end keeps its
// direction for one more step.
void StepPulse(PulseChannel* channel);

// Puts both channels at their starting values.
void StartPulseChannels();

// The work of one tick: shows entry 16 then entry 3 at their current levels,
// then steps pulse16 then pulse3. A level computed here shows on the next tick.
void TickHandler();
