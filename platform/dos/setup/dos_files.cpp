// The file primitives of setup over the DOS file services, in the current
// directory. A replacement is written to a file of the same name with the
// extension $$$ and only then takes the old file's place (delete, rename), so
// a short write never leaves a damaged file behind.
#include "platform/dos/common/dos_files.h"
#include "setup/setup_platform.h"

namespace {

constexpr uint8_t kReadWrite = 2;
constexpr uint16_t kOrdinaryFile = 0;

// DOS names: 8 + "." + 3 + NUL.
constexpr int kNameSize = 13;

struct Replacement {
  DosHandle handle = -1;
  char target[kNameSize];
  char temporary[kNameSize];
};
Replacement replacement;

// Room for the 43 bytes find first writes.
uint8_t transferArea[64];

bool CopyName(const char* name, char* to) {
  int i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i == kNameSize - 1) return false;
    to[i] = name[i];
  }
  to[i] = '\0';
  return true;
}

// NAME.EXT -> NAME.$$$ (NAME -> NAME.$$$).
void TemporaryNameOf(const char* name, char* temporary) {
  int i = 0;
  for (; name[i] != '\0' && name[i] != '.' && i < 8; ++i) temporary[i] = name[i];
  const char extension[] = ".$$$";
  for (const char c : extension) temporary[i++] = c;
}

// Files that may not be replaced: read-only ones and directories.
bool Protected(const char* name) {
  uint16_t attributes;
  return DosGetAttributes(name, &attributes) && (attributes & (kDosReadOnly | kDosDirectory)) != 0;
}

uint16_t BlockSize(size_t size) { return size > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(size); }

}  // namespace

bool PlatformFindOrdinaryFile(const char* name) {
  DosSetTransferArea(transferArea);
  return DosFindFirst(name, kOrdinaryFile);
}

FileHandle PlatformOpenReadWrite(const char* name) {
  const DosHandle handle = DosOpen(name, kReadWrite);
  return handle < 0 ? kNoFile : handle;
}

int PlatformReadBlock(FileHandle file, void* buffer, size_t size) {
  return static_cast<int>(DosRead(static_cast<DosHandle>(file), buffer, BlockSize(size)));
}

void PlatformClose(FileHandle file) { DosClose(static_cast<DosHandle>(file)); }

FileHandle PlatformBeginReplace(const char* name) {
  if (replacement.handle >= 0 || !CopyName(name, replacement.target) || Protected(name)) return kNoFile;
  TemporaryNameOf(name, replacement.temporary);
  replacement.handle = DosCreate(replacement.temporary, kOrdinaryFile);
  return replacement.handle < 0 ? kNoFile : replacement.handle;
}

int PlatformWriteBlock(FileHandle file, const void* data, size_t size) {
  return static_cast<int>(DosWrite(static_cast<DosHandle>(file), data, BlockSize(size)));
}

bool PlatformFinishReplace(FileHandle file, bool keep) {
  if (file == kNoFile || file != replacement.handle) return false;
  replacement.handle = -1;
  const bool closed = DosClose(static_cast<DosHandle>(file));
  if (keep && closed) {
    DosDelete(replacement.target);  // fails when there was no old file
    if (DosRename(replacement.temporary, replacement.target)) return true;
  }
  // The new content goes only while the old file is still there: should the
  // rename fail after the delete, NAME.$$$ is all that is left of the record.
  uint16_t attributes;
  if (!keep || !closed || DosGetAttributes(replacement.target, &attributes)) DosDelete(replacement.temporary);
  return false;
}
