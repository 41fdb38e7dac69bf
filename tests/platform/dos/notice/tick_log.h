// What TICKLOG.COM records on every timer interrupt while the program it
// started runs, and what it does to that program at given ticks. A tick
// counts when vector 1Ch pointed away from where it pointed before the
// program started: the BIOS then called the program's tick work.
#pragma once

#include <stdint.h>

// What to do after the program's tick of that number (1 = its first).
enum class TickAction : char {
  kCaptureFrame = 'F',    // copy the frame at A000h and read the whole DAC
  kKey = 'K',             // queue the keystroke "a" (1E61h)
  kBreakInterrupt = 'B',  // int 1Bh alone, no keystroke
  kBreakExit = 'D',       // int 23h, the call DOS makes to end a program on a break
  kCtrlBreak = 'C',       // Ctrl-Break as the BIOS makes it: 0000h queued, then int 1Bh
  kEmptiedKey = 'E',      // the queue emptied, then "a": ends a program stuck behind 0000h
};

struct PlannedAction {
  TickAction action;
  uint16_t tick;
};

constexpr int kMaxPlannedActions = 8;
constexpr uint16_t kMaxLoggedTicks = 1000;
constexpr uint16_t kFrameBytes = 64000;
constexpr uint16_t kFrameParagraphs = kFrameBytes / 16;

// Entries 16 and 3 of the DAC, red, green, blue each.
struct PulseColours {
  uint8_t entry16[3];
  uint8_t entry3[3];
};

struct TickLog {
  PulseColours before_first_tick;  // read on the first tick, before the BIOS ran it
  PulseColours after_tick[kMaxLoggedTicks];
  uint16_t ticks;             // the program's ticks, logged or not
  uint16_t interrupts_after;  // timer interrupts after its last tick
  uint16_t frame_tick;        // 0 until the frame is captured
  uint8_t frame_mode;         // video mode byte of the BIOS data area then
  uint8_t frame_dac[256 * 3];
};

extern TickLog tick_log;

// Starts logging: vector 1Ch as it points now, the actions, and a far block
// of kFrameParagraphs for the frame.
void StartTickLog(const PlannedAction* actions, int count, uint16_t frame_segment);

// Called by TimerHook (timer_hook.s) with interrupts off.
extern "C" void BeforeTimerTick();
extern "C" void AfterTimerTick();
