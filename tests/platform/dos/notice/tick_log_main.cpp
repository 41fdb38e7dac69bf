// TICKLOG.COM ACTIONS: runs NOTICE.EXE with vector 08h (the timer interrupt)
// hooked, and logs the DAC entries 16 and 3 after each of its ticks. ACTIONS
// are letters with the tick they come after (see tick_log.h), e.g.
// "F5 K100": the frame captured after tick 5, "a" typed after tick 100.
// Afterwards it writes TICKS.BIN (entries 16 and 3 as they were before the
// first tick, then after each tick, 6 bytes each), FRAME.BIN (the 64,000
// bytes at A000h) and DAC.BIN (all 256 entries, at the capture), and prints
// a report of "name value" lines. Ends with NOTICE.EXE's exit code, or 255
// when the run could not be set up.
#include <stddef.h>

#include "platform/dos/common/bios_keyboard.h"
#include "platform/dos/common/dos_files.h"
#include "platform/dos/common/dos_vectors.h"
#include "platform/dos/common/far_memory.h"
#include "tests/platform/dos/harness/dos_process.h"
#include "tests/platform/dos/notice/dos_print.h"
#include "tests/platform/dos/notice/tick_log.h"

extern "C" void TimerHook();
extern "C" FarPointer PreviousTimerVector;

namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kWatchedVectors[] = {0x1C, 0x1B, 0x23};
constexpr int kSetupFailed = 255;

// Offsets in the program segment prefix.

bool IsAction(char letter) {
  for (const char* known = "FKBDCE"; *known != '\0'; ++known) {
    if (letter == *known) return true;
  }
  return false;
}

// The command tail as (letter, tick) pairs.
int ReadPlan(PlannedAction* actions) {
  const volatile uint8_t* tail = reinterpret_cast<const volatile uint8_t*>(kCommandTail);
  const uint8_t length = tail[0];
  int count = 0;
  uint8_t i = 1;
  while (i <= length) {
    const char letter = static_cast<char>(tail[i]);
    if (letter == ' ' || letter == '\r') {
      ++i;
      continue;
    }
    if (!IsAction(letter) || count == kMaxPlannedActions) return -1;
    uint16_t tick = 0;
    for (++i; i <= length && tail[i] >= '0' && tail[i] <= '9'; ++i) {
      tick = static_cast<uint16_t>(tick * 10 + (tail[i] - '0'));
    }
    if (tick == 0) return -1;
    actions[count++] = PlannedAction{static_cast<TickAction>(letter), tick};
  }
  return count;
}

void Report(const char* name, const char* value) {
  char line[40];
  int n = 0;
  for (const char* p = name; *p != '\0'; ++p) line[n++] = *p;
  line[n++] = ' ';
  for (const char* p = value; *p != '\0'; ++p) line[n++] = *p;
  line[n] = '\0';
  PrintLine(line);
}

void ReportNumber(const char* name, uint16_t value) {
  char digits[6];
  int n = 5;
  digits[n] = '\0';
  do {
    digits[--n] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  Report(name, digits + n);
}

bool WriteFile(const char* name, const void* data, uint16_t size) {
  const DosHandle file = DosCreate(name, 0);
  if (file < 0) return false;
  const bool written = DosWrite(file, data, size) == size;
  return DosClose(file) && written;
}

bool WriteFrame(uint16_t segment) {
  static uint8_t chunk[4000];
  const DosHandle file = DosCreate("FRAME.BIN", 0);
  if (file < 0) return false;
  bool written = true;
  for (uint16_t offset = 0; offset < kFrameBytes && written; offset += sizeof chunk) {
    FarRead(segment, offset, chunk, sizeof chunk);
    written = DosWrite(file, chunk, sizeof chunk) == sizeof chunk;
  }
  return DosClose(file) && written;
}

// int 10h AH=0Fh GET CURRENT VIDEO MODE: AL the mode.
uint8_t BiosVideoMode() {
  uint16_t result = 0x0F00;
  asm volatile("int $0x10" : "+a"(result) : : "bx", "cc");
  return static_cast<uint8_t>(result);
}

}  // namespace

int main() {
  PlannedAction actions[kMaxPlannedActions];
  const int count = ReadPlan(actions);
  if (count < 0 || !FreeUnusedMemory()) return kSetupFailed;
  const uint16_t frame_segment = DosAllocate(kFrameParagraphs);
  if (frame_segment == 0) return kSetupFailed;

  FarPointer before[sizeof kWatchedVectors];
  for (unsigned i = 0; i < sizeof kWatchedVectors; ++i) before[i] = DosGetVector(kWatchedVectors[i]);
  StartTickLog(actions, count, frame_segment);
  const FarPointer hook = Here(reinterpret_cast<uintptr_t>(TimerHook));
  PreviousTimerVector = DosGetVector(kTimerVector);
  DosSetVector(kTimerVector, hook);

  const int32_t executed = DosExecuteWithoutArguments("NOTICE.EXE");
  const uint16_t return_code = DosReturnCode();
  const FarPointer timer_after = DosGetVector(kTimerVector);
  DosSetVector(kTimerVector, PreviousTimerVector);

  if (executed != 0) {
    ReportNumber("exec-error", static_cast<uint16_t>(-executed));
    return kSetupFailed;
  }
  ReportNumber("exit", static_cast<uint8_t>(return_code));
  ReportNumber("ended-by", return_code >> 8);
  ReportNumber("ticks", tick_log.ticks);
  ReportNumber("interrupts-after", tick_log.interrupts_after);
  ReportNumber("frame-tick", tick_log.frame_tick);
  ReportNumber("frame-mode", tick_log.frame_mode);
  ReportNumber("mode-after", BiosVideoMode());
  Report("vector-08", timer_after == hook ? "kept" : "changed");
  const char* names[] = {"vector-1c", "vector-1b", "vector-23"};
  for (unsigned i = 0; i < sizeof kWatchedVectors; ++i) {
    Report(names[i], DosGetVector(kWatchedVectors[i]) == before[i] ? "restored" : "changed");
  }
  if (BiosKeystrokeWaiting()) {
    char key[] = "XXXX";
    FormatHex16(BiosReadKeystroke(), key);
    Report("key-left", key);
  } else {
    Report("key-left", "none");
  }

  static_assert(offsetof(TickLog, after_tick) == sizeof(PulseColours), "TICKS.BIN is one block");
  const uint16_t logged = tick_log.ticks < kMaxLoggedTicks ? tick_log.ticks : kMaxLoggedTicks;
  const bool written =
      WriteFile("TICKS.BIN", &tick_log.before_first_tick, static_cast<uint16_t>((1 + logged) * sizeof(PulseColours))) &&
      WriteFile("DAC.BIN", tick_log.frame_dac, sizeof tick_log.frame_dac) && WriteFrame(frame_segment);
  Report("files", written ? "written" : "failed");
  return static_cast<uint8_t>(return_code);
}
