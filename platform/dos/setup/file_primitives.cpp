// The file primitives of setup over the DOS file services, in the current
// directory. How a save uses them is SaveFile's.
//
// A file rewritten in place keeps its directory entry and, holding at least
// the 156 bytes of the record in its first cluster once it was loaded, needs
// no new cluster: neither a full disk nor a full root directory stops the
// save. DOSBox on a disk image takes a cut without cutting; the rest of a
// longer file then stays after the new content. (Cutting there by creating
// the file anew over itself loses it on a full disk: DOSBox keeps the old
// clusters taken and needs a free one for the first byte.)
//
// DOS has no unnamed files: a created file has its name from the start, and
// is deleted when it could not be made whole. A file marked read-only, a
// directory of that name, or a file that DOS will not open for writing is
// left as it is.
#include "platform/dos/common/dos_files.h"
#include "setup/setup_platform.h"

namespace {

constexpr uint8_t kReadWrite = 2;
constexpr uint16_t kOrdinaryFile = 0;
constexpr uint16_t kUnlisted = kDosHidden | kDosSystem;

// Room for the 43 bytes find first writes.
uint8_t transferArea[64];

uint16_t BlockSize(size_t size) { return size > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(size); }

// The attributes of the file PlatformOpenReadWrite opened last.
uint16_t rewrittenAttributes;

// A read or write (DosTransfer's function) at offset from the start. Out of
// line: one body for the reads, writes and cuts keeps the program small.
[[gnu::noinline]] int TransferAt(uint8_t function, FileHandle file, uint32_t offset, const void* buffer, size_t size) {
  const DosHandle handle = static_cast<DosHandle>(file);
  if (DosSeek(handle, kDosFromStart, offset) != static_cast<int32_t>(offset)) return -1;
  return static_cast<int>(DosTransfer(function, handle, buffer, BlockSize(size)));
}

}  // namespace

bool PlatformFindOrdinaryFile(const char* name) {
  DosSetTransferArea(transferArea);
  return DosFindFirst(name, kOrdinaryFile);
}

bool PlatformClose(FileHandle file) { return DosClose(static_cast<DosHandle>(file)); }

FileOpening PlatformOpenReadWrite(const char* name, FileHandle* file, uint32_t* length) {
  const DosHandle handle = DosOpen(name, kReadWrite);
  const int32_t attributes = DosGetAttributes(name);
  // Only a name without an entry may be created: a file that DOS merely
  // failed to look at is never cut to nothing.
  if (handle < 0) return attributes == -kDosFileNotFound ? FileOpening::kMissing : FileOpening::kRefused;
  const int32_t size = DosSeek(handle, kDosFromEnd, 0);
  if (attributes < 0 || size < 0) {
    DosClose(handle);
    return FileOpening::kRefused;
  }
  rewrittenAttributes = static_cast<uint16_t>(attributes);
  *file = handle;
  *length = static_cast<uint32_t>(size);
  return (attributes & kDosReadOnly) != 0 ? FileOpening::kOpenedReadOnly : FileOpening::kOpened;
}

int PlatformReadAt(FileHandle file, uint32_t offset, void* buffer, size_t size) {
  return TransferAt(kDosReadFromFile, file, offset, buffer, size);
}

int PlatformWriteAt(FileHandle file, uint32_t offset, const void* data, size_t size) {
  return TransferAt(kDosWriteToFile, file, offset, data, size);
}

bool PlatformCut(FileHandle file, uint32_t length) {
  if (TransferAt(kDosWriteToFile, file, length, transferArea, 0) != 0) return false;  // a write of none cuts
  return DosSeek(static_cast<DosHandle>(file), kDosFromEnd, 0) >= static_cast<int32_t>(length);
}

// DOS writes through to the disk when a file is closed; nothing is kept to
// flush before that.
bool PlatformFlush(FileHandle) { return true; }

FileHandle PlatformCreateUnpublished(const char* name) {
  const DosHandle handle = DosCreate(name, kOrdinaryFile);
  return handle < 0 ? kNoFile : handle;
}

bool PlatformPublish(FileHandle) { return true; }

void PlatformDiscardCreated(const char* name) { DosDelete(name); }

// A file created anew has no hidden or system mark, nor does the rewritten one.
void PlatformClearUnlistedMarks(const char* name) {
  if ((rewrittenAttributes & kUnlisted) != 0)
    DosSetAttributes(name, static_cast<uint16_t>(rewrittenAttributes & ~kUnlisted));
}
