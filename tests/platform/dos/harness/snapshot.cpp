#include "tests/platform/dos/harness/snapshot.h"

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

// Beside each snapshot, in VIDEO.BIN: int 10h AH=0Fh's mode, columns and
// page, the cursor shape (start and end line), the BIOS data area's byte
// 0040:0065 (bit 5: attribute bit 7 blinks) and rows less one (0040:0084),
// and a spare byte: 8 bytes.
struct VideoState {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
  uint8_t cursorStart;
  uint8_t cursorEnd;
  uint8_t modeControl;
  uint8_t rowsLessOne;
  uint8_t spare;
};
constexpr char kVideoFileName[] = "VIDEO.BIN";

char fileName[kNameSize];
VideoState video;
Snapshot snapshot;
uint16_t taken;

}  // namespace

bool StartSnapshots(const char* name) {
  int i = 0;
  for (; name[i] != '\0' && i < kNameSize - 1; ++i) fileName[i] = name[i];
  fileName[i] = '\0';
  const DosHandle file = DosCreate(fileName, 0);
  const DosHandle videoFile = DosCreate(kVideoFileName, 0);
  return file >= 0 && DosClose(file) && videoFile >= 0 && DosClose(videoFile);
}

// Opened and closed for each snapshot: while the program under test runs,
// handles are looked up in its own handle table.
// The frame and cursor are those of the page on display: its offset in the
// frame is the BIOS data area's word 0040:004E.
void AppendSnapshot() {
  uint16_t function = 0x0F00;
  uint16_t page;
  asm volatile("int $0x10" : "+a"(function), "=b"(page) : : "cc");
  video.mode = static_cast<uint8_t>(function);
  video.columns = static_cast<uint8_t>(function >> 8);
  video.page = static_cast<uint8_t>(page >> 8);
  uint16_t pageOffset;
  FarRead(0x40, 0x4E, &pageOffset, sizeof pageOffset);
  FarRead(0x40, 0x65, &video.modeControl, 1);
  FarRead(0x40, 0x84, &video.rowsLessOne, 1);
  FarRead(kColourTextSegment, pageOffset, snapshot.screen, kSnapshotScreenBytes);
  uint16_t position;
  uint16_t shape;
  function = 0x0300;
  asm volatile("int $0x10" : "+a"(function), "=c"(shape), "=d"(position) : "b"(page & 0xFF00) : "cc");
  snapshot.cursorRow = static_cast<uint8_t>(position >> 8);
  snapshot.cursorColumn = static_cast<uint8_t>(position);
  video.cursorStart = static_cast<uint8_t>(shape >> 8);
  video.cursorEnd = static_cast<uint8_t>(shape);
  const DosHandle file = DosOpen(fileName, 1);
  if (file < 0) return;
  if (DosSeek(file, kDosFromEnd, 0) >= 0 && DosWrite(file, &snapshot, sizeof snapshot) == sizeof snapshot) ++taken;
  DosClose(file);
  const DosHandle videoFile = DosOpen(kVideoFileName, 1);
  if (videoFile < 0) return;
  if (DosSeek(videoFile, kDosFromEnd, 0) >= 0) DosWrite(videoFile, &video, sizeof video);
  DosClose(videoFile);
}

uint16_t SnapshotsTaken() { return taken; }
