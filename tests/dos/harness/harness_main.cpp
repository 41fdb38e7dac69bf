// HARNESS.COM PROGRAM.COM: runs the program with the keys of KEYS.BIN served
// through int 16h, appends a screen snapshot to SCREENS.BIN each time the
// program waits for a key and once after it ended, and writes REPORT.TXT: its
// exit code, how many keys it took, whether it waited after the last one, and
// whether it left the int 1Bh, 23h and 16h vectors as it found them. Ends
// with the program's exit code, or 255 when the run could not be set up.
#include "platform/dos/common/dos_vectors.h"
#include "tests/dos/harness/dos_process.h"
#include "tests/dos/harness/key_script.h"
#include "tests/dos/harness/keyboard_service.h"
#include "tests/dos/harness/report.h"
#include "tests/dos/harness/snapshot.h"

extern "C" void KeyboardHook();
extern "C" FarPointer PreviousKeyboardVector;
extern "C" char __stack_top[];

namespace {

constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kBreakKeyInterrupt = 0x1B;
constexpr uint8_t kControlCInterrupt = 0x23;
constexpr int kSetupFailed = 255;

// Offsets in the program segment prefix.
constexpr uintptr_t kCommandTail = 0x80;  // length byte, text, CR
constexpr uintptr_t kFirstFcb = 0x5C;
constexpr uintptr_t kSecondFcb = 0x6C;

constexpr int kNameSize = 13;

// The first word of the harness's own command tail.
bool ProgramName(char* name) {
  const volatile uint8_t* tail = reinterpret_cast<const volatile uint8_t*>(kCommandTail);
  const uint8_t length = tail[0];
  uint8_t i = 1;
  while (i <= length && tail[i] == ' ') ++i;
  int n = 0;
  for (; i <= length && tail[i] != ' ' && tail[i] != '\r'; ++i) {
    if (n == kNameSize - 1) return false;
    name[n++] = static_cast<char>(tail[i]);
  }
  name[n] = '\0';
  return n > 0;
}

// Keeps only the harness's image and stack, so the program has memory.
bool FreeUnusedMemory() {
  const uintptr_t end = reinterpret_cast<uintptr_t>(__stack_top);
  return DosResizeOwnMemory(static_cast<uint16_t>((end + 15) / 16));
}

FarPointer Here(uintptr_t offset) { return FarPointer{static_cast<uint16_t>(offset), CodeSegment()}; }

const char* Compared(FarPointer now, FarPointer expected) { return now == expected ? "restored" : "changed"; }

}  // namespace

int main() {
  char program[kNameSize];
  if (!ProgramName(program) || !FreeUnusedMemory() || !StartReport("REPORT.TXT")) return kSetupFailed;
  if (!LoadKeyScript("KEYS.BIN") || !StartSnapshots("SCREENS.BIN")) {
    ReportWord("error", "keys-or-snapshots");
    EndReport();
    return kSetupFailed;
  }

  static const uint8_t emptyTail[] = {0, '\r'};
  const ExecParameters parameters{0, Here(reinterpret_cast<uintptr_t>(emptyTail)), Here(kFirstFcb),
                                  Here(kSecondFcb)};
  const FarPointer breakKeyBefore = DosGetVector(kBreakKeyInterrupt);
  const FarPointer controlCBefore = DosGetVector(kControlCInterrupt);
  const FarPointer hook = Here(reinterpret_cast<uintptr_t>(KeyboardHook));
  PreviousKeyboardVector = DosGetVector(kKeyboardInterrupt);
  DosSetVector(kKeyboardInterrupt, hook);

  const int32_t executed = DosExecute(program, &parameters);
  const uint16_t returnCode = DosReturnCode();
  AppendSnapshot();
  const FarPointer keyboardAfter = DosGetVector(kKeyboardInterrupt);
  DosSetVector(kKeyboardInterrupt, PreviousKeyboardVector);

  if (executed != 0) {
    ReportNumber("exec-error", static_cast<uint32_t>(-executed));
    EndReport();
    return kSetupFailed;
  }
  const uint8_t exitCode = static_cast<uint8_t>(returnCode);
  ReportNumber("exit", exitCode);
  ReportNumber("ended-by", returnCode >> 8);
  ReportNumber("keys-served", KeysServed());
  ReportWord("keys-ran-out", KeysRanOut() ? "yes" : "no");
  ReportNumber("snapshots", SnapshotsTaken());
  ReportWord("vector-1b", Compared(DosGetVector(kBreakKeyInterrupt), breakKeyBefore));
  ReportWord("vector-23", Compared(DosGetVector(kControlCInterrupt), controlCBefore));
  ReportWord("vector-16", Compared(keyboardAfter, hook));
  EndReport();
  return exitCode;
}
