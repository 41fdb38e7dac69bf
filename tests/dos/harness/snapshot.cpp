#include "tests/dos/harness/snapshot.h"

#include "platform/dos/common/bios_video.h"
#include "platform/dos/common/dos_files.h"
#include "platform/dos/common/far_memory.h"

namespace {

constexpr int kNameSize = 13;

struct Snapshot {
  uint8_t screen[kSnapshotScreenBytes];
  uint8_t cursorRow;
  uint8_t cursorColumn;
};

char fileName[kNameSize];
Snapshot snapshot;
uint16_t taken;

}  // namespace

bool StartSnapshots(const char* name) {
  int i = 0;
  for (; name[i] != '\0' && i < kNameSize - 1; ++i) fileName[i] = name[i];
  fileName[i] = '\0';
  const DosHandle file = DosCreate(fileName, 0);
  return file >= 0 && DosClose(file);
}

// Opened and closed for each snapshot: while the program under test runs,
// handles are looked up in its own handle table.
void AppendSnapshot() {
  FarRead(kColourTextSegment, 0, snapshot.screen, kSnapshotScreenBytes);
  BiosGetCursor(&snapshot.cursorRow, &snapshot.cursorColumn);
  const DosHandle file = DosOpen(fileName, 1);
  if (file < 0) return;
  if (DosSeekToEnd(file) && DosWrite(file, &snapshot, sizeof snapshot) == sizeof snapshot) ++taken;
  DosClose(file);
}

uint16_t SnapshotsTaken() { return taken; }
