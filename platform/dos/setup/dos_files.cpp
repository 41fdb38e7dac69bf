// The file primitives of setup over the DOS file services, in the current
// directory.
//
// A save rewrites the existing file in place: it is opened for reading and
// writing, the bytes about to be overwritten are read and kept, the new
// content is written over them from the start, and the file is cut at its end
// (a write of no bytes). That needs no new directory entry, so a full
// directory does not stop it, and no new cluster: a file that was loaded holds
// at least the 156 bytes of the record, all in its first cluster, so a full
// disk does not stop it either, and nothing new is ever left in the
// directory. The file keeps its directory entry; a hidden or system mark is
// taken off after the rewrite, as a file created anew has none. When a write
// or the cut fails, the kept bytes are written back and the file is cut to its
// old length again. DOSBox on a disk image takes the cut without cutting; the
// rest of a longer file then stays after the new content. (Cutting there
// by creating the file anew over itself loses it on a full disk: DOSBox keeps
// the old clusters taken and needs a free one for the first byte.)
//
// Only a name that has no directory entry is created (no marks); when the new
// file cannot be written whole it is deleted again, so a full disk leaves no
// empty or short file behind. A file marked read-only, a directory of that
// name, or a file that DOS will not open for writing is left as it is, and the
// save fails.
#include "platform/dos/common/dos_files.h"
#include "setup/setup_platform.h"

namespace {

constexpr uint8_t kReadWrite = 2;
constexpr uint16_t kOrdinaryFile = 0;
constexpr uint16_t kUnwritable = kDosReadOnly | kDosDirectory;
constexpr uint16_t kUnlisted = kDosHidden | kDosSystem;

// DOS names: 8 + "." + 3 + NUL.
constexpr int kNameSize = 13;

// Old content kept for putting back; the record is 156 bytes.
constexpr uint16_t kRestorableSize = 256;

// The one rewrite in progress, between PlatformBeginReplace and
// PlatformFinishReplace.
// All zero when none is, so that it takes no room in the program file.
struct Rewrite {
  bool active = false;
  DosHandle handle = 0;
  bool created = false;     // the name had no entry: nothing to put back
  uint16_t attributes = 0;  // of the existing file
  char name[kNameSize] = {};
  uint32_t written = 0;  // the position of the next block
  uint32_t oldSize = 0;
  uint8_t oldBytes[kRestorableSize] = {};
  uint16_t oldBytesKnown = 0;  // how many of the first bytes oldBytes holds
};
Rewrite rewrite;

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

uint16_t BlockSize(size_t size) { return size > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(size); }

// Opens the existing file for the rewrite and notes its length.
DosHandle OpenExisting(const char* name) {
  const DosHandle handle = DosOpen(name, kReadWrite);
  if (handle < 0) return handle;
  const int32_t size = DosSeek(handle, kDosFromEnd, 0);
  if (size < 0 || DosSeek(handle, kDosFromStart, 0) != 0) {
    DosClose(handle);
    return -1;
  }
  rewrite.oldSize = static_cast<uint32_t>(size);
  return handle;
}

// Reads the old bytes that a block of size bytes at the current position will
// overwrite, while they follow on from those kept already and fit, and goes
// back to where the block starts. False when DOS failed.
bool KeepOldBytes(DosHandle handle, uint16_t size) {
  if (rewrite.written != rewrite.oldBytesKnown || rewrite.oldBytesKnown + uint32_t{size} > kRestorableSize) return true;
  const int32_t count = DosRead(handle, rewrite.oldBytes + rewrite.oldBytesKnown, size);
  if (count < 0) return false;
  rewrite.oldBytesKnown = static_cast<uint16_t>(rewrite.oldBytesKnown + count);
  return DosSeek(handle, kDosFromStart, rewrite.written) == static_cast<int32_t>(rewrite.written);
}

// After a failed rewrite: the old first bytes and the old length, as far as
// DOS lets them be written back.
void PutOldContentBack(DosHandle handle) {
  const uint32_t restorable = rewrite.written < rewrite.oldBytesKnown ? rewrite.written : rewrite.oldBytesKnown;
  if (restorable > 0 && DosSeek(handle, kDosFromStart, 0) == 0)
    DosWrite(handle, rewrite.oldBytes, static_cast<uint16_t>(restorable));
  if (rewrite.written > rewrite.oldSize &&
      DosSeek(handle, kDosFromStart, rewrite.oldSize) == static_cast<int32_t>(rewrite.oldSize))
    DosWrite(handle, rewrite.oldBytes, 0);
}

// A file created anew has no hidden or system mark, nor does the rewritten one.
void ClearUnlistedMarks() {
  if ((rewrite.attributes & kUnlisted) != 0)
    DosSetAttributes(rewrite.name, static_cast<uint16_t>(rewrite.attributes & ~kUnlisted));
}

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
  if (rewrite.active) return kNoFile;
  rewrite = Rewrite{};
  if (!CopyName(name, rewrite.name)) return kNoFile;
  const int32_t attributes = DosGetAttributes(name);
  DosHandle handle;
  if (attributes >= 0) {
    if ((attributes & kUnwritable) != 0) return kNoFile;
    rewrite.attributes = static_cast<uint16_t>(attributes);
    handle = OpenExisting(name);
  } else if (attributes == -kDosFileNotFound) {
    // Only a name without an entry is created: a file that DOS merely failed
    // to look at is never cut to nothing.
    rewrite.created = true;
    handle = DosCreate(name, kOrdinaryFile);
  } else {
    return kNoFile;
  }
  if (handle < 0) return kNoFile;
  rewrite.active = true;
  rewrite.handle = handle;
  return handle;
}

int PlatformWriteBlock(FileHandle file, const void* data, size_t size) {
  if (!rewrite.active || file != rewrite.handle) return -1;
  const DosHandle handle = static_cast<DosHandle>(file);
  const uint16_t block = BlockSize(size);
  if (!rewrite.created && !KeepOldBytes(handle, block)) return -1;
  const int32_t count = DosWrite(handle, data, block);
  if (count > 0) rewrite.written += static_cast<uint32_t>(count);
  return static_cast<int>(count);
}

bool PlatformFinishReplace(FileHandle file, bool keep) {
  if (!rewrite.active || file != rewrite.handle) return false;
  const DosHandle handle = static_cast<DosHandle>(file);
  rewrite.active = false;
  bool kept = false;
  if (keep && DosWrite(handle, rewrite.oldBytes, 0) == 0) {  // cut here
    const int32_t length = DosSeek(handle, kDosFromEnd, 0);
    // DOSBox takes the cut on a disk image without cutting: the new content
    // stands at the start all the same, and the old rest stays after it.
    kept = length >= static_cast<int32_t>(rewrite.written);
  }
  if (!kept && !rewrite.created) PutOldContentBack(handle);
  const bool closed = DosClose(handle);
  if (rewrite.created && !(kept && closed)) {
    DosDelete(rewrite.name);
    return false;
  }
  if (kept) ClearUnlistedMarks();
  return kept && closed;
}
