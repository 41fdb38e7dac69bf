// HARNESS.COM PROGRAM.COM: runs the program with the keys of KEYS.BIN served
// through int 16h, appends a screen snapshot to SCREENS.BIN each time the
// program waits for a key and once after it ended, and writes REPORT.TXT: its
// exit code, how many keys it took, whether it waited after the last one, and
// whether it left the int 1Bh, 23h, 24h and 16h vectors as it found them.
// Ends with the program's exit code, or 255 when the run could not be set up.
//
// Options, words after the program's name:
//   WRITEPROTECT  drive C: is write-protected: each disk write of the program
//                 meets a device fault handed to its int 24h vector
//                 (disk_fault_hooks.s); the report tells how it answered.
//   DISKFULL      the disk is full: each write of the program to a file
//                 writes nothing (disk_fault_hooks.s).
//   MODE40, PAGE1, BRIGHT, NOCURSOR  the display the program starts with:
//                 40x25 colour text, display page 1 (with text on it),
//                 attribute bit 7 as bright background, the cursor hidden.
#include "platform/dos/common/dos_vectors.h"
#include "tests/platform/dos/harness/dos_process.h"
#include "tests/platform/dos/harness/key_script.h"
#include "tests/platform/dos/harness/keyboard_service.h"
#include "tests/platform/dos/harness/report.h"
#include "tests/platform/dos/harness/snapshot.h"

extern "C" void KeyboardHook();
extern "C" FarPointer PreviousKeyboardVector;
extern "C" void WriteProtectHook();
extern "C" void DiskFullHook();
extern "C" FarPointer PreviousDosVector;
extern "C" FarPointer CriticalErrorHandler;
extern "C" uint16_t CriticalErrors;
extern "C" uint16_t CriticalErrorFails;
extern "C" uint8_t CriticalErrorAnswer;
extern "C" uint8_t CriticalErrorRegistersChanged;

namespace {

constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kBreakKeyInterrupt = 0x1B;
constexpr uint8_t kControlCInterrupt = 0x23;
constexpr uint8_t kCriticalErrorInterrupt = 0x24;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr int kSetupFailed = 255;

constexpr int kNameSize = 13;

// Word number `index` (0 first) of the harness's own command tail, at most
// size - 1 characters; false when there is no such word or it is longer.
bool TailWord(int index, char* word, int size) {
  const volatile uint8_t* tail = reinterpret_cast<const volatile uint8_t*>(kCommandTail);
  const uint8_t length = tail[0];
  uint8_t i = 1;
  for (;;) {
    while (i <= length && tail[i] == ' ') ++i;
    int n = 0;
    for (; i <= length && tail[i] != ' ' && tail[i] != '\r'; ++i) {
      if (n == size - 1) return false;
      word[n++] = static_cast<char>(tail[i]);
    }
    word[n] = '\0';
    if (n == 0) return false;
    if (index-- == 0) return true;
  }
}

bool SameText(const char* a, const char* b) {
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

bool HasOption(const char* option) {
  char word[kNameSize];
  for (int i = 1; TailWord(i, word, sizeof word); ++i)
    if (SameText(word, option)) return true;
  return false;
}

const char* Compared(FarPointer now, FarPointer expected) { return now == expected ? "restored" : "changed"; }

// The display left by an earlier program, through int 10h.
void PrepareDisplay() {
  if (HasOption("MODE40")) asm volatile("int $0x10" : : "a"(0x0001) : "cc", "bx", "cx", "dx");
  if (HasOption("PAGE1")) {
    asm volatile("int $0x10" : : "a"(0x0501) : "cc");
    for (const char c : "page 1")
      asm volatile("int $0x10" : : "a"(0x0E00 | static_cast<uint8_t>(c)), "b"(0x0100) : "cc");
  }
  if (HasOption("BRIGHT")) asm volatile("int $0x10" : : "a"(0x1003), "b"(0) : "cc");
  if (HasOption("NOCURSOR")) asm volatile("int $0x10" : : "a"(0x0100), "c"(0x2000) : "cc");
}

}  // namespace

int main() {
  char program[kNameSize];
  if (!TailWord(0, program, sizeof program) || !FreeUnusedMemory() || !StartReport("REPORT.TXT")) return kSetupFailed;
  if (!LoadKeyScript("KEYS.BIN") || !StartSnapshots("SCREENS.BIN")) {
    ReportWord("error", "keys-or-snapshots");
    EndReport();
    return kSetupFailed;
  }

  PrepareDisplay();
  const FarPointer breakKeyBefore = DosGetVector(kBreakKeyInterrupt);
  const FarPointer controlCBefore = DosGetVector(kControlCInterrupt);
  const FarPointer criticalErrorBefore = DosGetVector(kCriticalErrorInterrupt);
  const bool writeProtected = HasOption("WRITEPROTECT");
  const bool diskFull = HasOption("DISKFULL");
  const bool dosHooked = writeProtected || diskFull;
  if (dosHooked) {
    PreviousDosVector = DosGetVector(kDosInterrupt);
    const auto dosHook = writeProtected ? WriteProtectHook : DiskFullHook;
    DosSetVector(kDosInterrupt, Here(reinterpret_cast<uintptr_t>(dosHook)));
  }
  const FarPointer hook = Here(reinterpret_cast<uintptr_t>(KeyboardHook));
  PreviousKeyboardVector = DosGetVector(kKeyboardInterrupt);
  DosSetVector(kKeyboardInterrupt, hook);

  const int32_t executed = DosExecuteWithoutArguments(program);
  if (dosHooked) DosSetVector(kDosInterrupt, PreviousDosVector);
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
  ReportWord("vector-24", Compared(DosGetVector(kCriticalErrorInterrupt), criticalErrorBefore));
  if (writeProtected) {
    // The answer of the last fault, how many faults were answered "fail"
    // (3), and whose handler answered: the program's own or the one it found.
    ReportNumber("critical-errors", CriticalErrors);
    ReportNumber("critical-error-fails", CriticalErrorFails);
    if (CriticalErrors > 0) {
      ReportNumber("critical-error-answer", CriticalErrorAnswer);
      ReportWord("critical-error-handler", CriticalErrorHandler == criticalErrorBefore ? "inherited" : "own");
      ReportWord("critical-error-registers", CriticalErrorRegistersChanged ? "changed" : "kept");
    }
  }
  EndReport();
  return exitCode;
}
