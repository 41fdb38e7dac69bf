#include "tests/platform/dos/notice/tick_log.h"

#include "platform/dos/common/far_memory.h"
#include "tests/platform/dos/notice/keyboard_queue.h"
#include "tests/platform/dos/notice/vga_dac.h"

TickLog tick_log;

namespace {

constexpr uint16_t kUserTickVectorOffset = 0x1C * 4;  // in segment 0
constexpr uint16_t kFrameSegment = 0xA000;
constexpr uint16_t kVideoModeByte = 0x49;  // in the BIOS data area
constexpr uint16_t kKeyA = 0x1E61;

uint32_t user_tick_before;
PlannedAction planned[kMaxPlannedActions];
int planned_count;
uint16_t frame_copy_segment;
bool tick_ran;  // vector 1Ch pointed away at this interrupt's start

uint32_t UserTickVector() {
  uint32_t vector;
  FarRead(0, kUserTickVectorOffset, &vector, 4);
  return vector;
}

void ReadPulseColours(PulseColours* colours) {
  ReadDacEntries(16, 1, colours->entry16);
  ReadDacEntries(3, 1, colours->entry3);
}

// Through a near buffer: g++ reaches other segments only through FarRead and
// FarWrite.
void CaptureFrame() {
  static uint8_t chunk[4000];
  for (uint16_t offset = 0; offset < kFrameBytes; offset += sizeof chunk) {
    FarRead(kFrameSegment, offset, chunk, sizeof chunk);
    FarWrite(frame_copy_segment, offset, chunk, sizeof chunk);
  }
  FarRead(kBiosDataSegment, kVideoModeByte, &tick_log.frame_mode, 1);
  ReadDacEntries(0, 256, tick_log.frame_dac);
  tick_log.frame_tick = tick_log.ticks;
}

void Act(TickAction action) {
  switch (action) {
    case TickAction::kCaptureFrame:
      CaptureFrame();
      break;
    case TickAction::kKey:
      QueueKeystroke(kKeyA);
      break;
    case TickAction::kBreakInterrupt:
      asm volatile("int $0x1B" : : : "memory", "cc");
      break;
    case TickAction::kBreakExit:
      asm volatile("int $0x23" : : : "memory", "cc");
      break;
    case TickAction::kCtrlBreak:
      QueueBreakKeystroke();
      asm volatile("int $0x1B" : : : "memory", "cc");
      break;
    case TickAction::kEmptiedKey:
      EmptyQueue();
      QueueKeystroke(kKeyA);
      break;
  }
}

}  // namespace

void StartTickLog(const PlannedAction* actions, int count, uint16_t frame_segment) {
  for (int i = 0; i < count; ++i) planned[i] = actions[i];
  planned_count = count;
  frame_copy_segment = frame_segment;
  user_tick_before = UserTickVector();
}

extern "C" void BeforeTimerTick() {
  tick_ran = UserTickVector() != user_tick_before;
  if (tick_ran && tick_log.ticks == 0) ReadPulseColours(&tick_log.before_first_tick);
}

extern "C" void AfterTimerTick() {
  if (!tick_ran) {
    if (tick_log.ticks > 0) ++tick_log.interrupts_after;
    return;
  }
  ++tick_log.ticks;
  if (tick_log.ticks <= kMaxLoggedTicks) ReadPulseColours(&tick_log.after_tick[tick_log.ticks - 1]);
  for (int i = 0; i < planned_count; ++i) {
    if (planned[i].tick == tick_log.ticks) Act(planned[i].action);
  }
}
