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
//
// A failure is told by the meaning of its DOS error code; a device fault
// that the critical error handler failed, by the fault's own code; a write
// that DOS cut short, as a full disk.
#include "platform/dos/common/dos_files.h"
#include "platform/dos/setup/critical_errors.h"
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

// DOS error codes of this layer's own, beside those DOS gives.
constexpr uint16_t kDiskFull = 0x27;  // DOS 4's "insufficient disk space"
constexpr uint16_t kReadOnlyFile = 0x100;
constexpr uint16_t kDirectory = 0x101;

// The error code of the first failure since PlatformForgetFileError; 0 for
// none.
uint16_t firstError;

void Note(uint16_t code) {
  if (code == kDosFailOnInt24) code = LastCriticalError();
  if (firstError == 0) firstError = code;
}

struct Reason {
  uint16_t code;
  const char* text;
};

// clang-format off
constexpr Reason kReasons[] = {
    {kDosFileNotFound, "the file was not found"},
    {0x03,             "the directory was not found"},
    {0x04,             "too many files are open"},
    {0x05,             "access denied"},
    {0x0F,             "the drive does not exist"},
    {0x13,             "the disk is write-protected"},
    {0x14,             "the drive is unknown"},
    {0x15,             "the drive is not ready"},
    {0x17,             "the disk has a data error"},
    {0x19,             "the disk has a seek error"},
    {0x1A,             "the disk is of an unknown kind"},
    {0x1B,             "a sector was not found"},
    {0x1D,             "the disk cannot be written"},
    {0x1E,             "the disk cannot be read"},
    {0x1F,             "the drive failed"},
    {0x20,             "the file is in use"},
    {0x21,             "the file is locked"},
    {0x22,             "the wrong disk is in the drive"},
    {kDiskFull,        "the disk is full"},
    {kReadOnlyFile,    kReadOnlyReason},
    {kDirectory,       kDirectoryReason},
};
// clang-format on

// "DOS error " and the code in hexadecimal, for a code without a text.
const char* UnknownReason(uint16_t code) {
  static char text[] = "DOS error 00h";
  constexpr char kDigits[] = "0123456789ABCDEF";
  text[10] = kDigits[(code >> 4) & 0xF];
  text[11] = kDigits[code & 0xF];
  return text;
}

// A read or write (DosTransfer's function) at offset from the start. Out of
// line: one body for the reads, writes and cuts keeps the program small.
[[gnu::noinline]] int TransferAt(uint8_t function, FileHandle file, uint32_t offset, const void* buffer, size_t size) {
  const DosHandle handle = static_cast<DosHandle>(file);
  const int32_t count = DosSeek(handle, kDosFromStart, offset) == static_cast<int32_t>(offset)
                            ? DosTransfer(function, handle, buffer, BlockSize(size))
                            : -1;
  if (count < 0) Note(dosError);
  return static_cast<int>(count);
}

}  // namespace

bool PlatformFindOrdinaryFile(const char* name) {
  DosSetTransferArea(transferArea);
  return DosFindFirst(name, kOrdinaryFile);
}

bool PlatformClose(FileHandle file) {
  if (DosClose(static_cast<DosHandle>(file))) return true;
  Note(dosError);
  return false;
}

FileOpening PlatformOpenReadWrite(const char* name, FileHandle* file, uint32_t* length) {
  const DosHandle handle = DosOpen(name, kReadWrite);
  const uint16_t openError = dosError;
  const int32_t attributes = DosGetAttributes(name);
  if (handle < 0) {
    // Only a name without an entry may be created: a file that DOS merely
    // failed to look at is never cut to nothing.
    if (attributes < 0 && dosError == kDosFileNotFound) return FileOpening::kMissing;
    // Where DOS only says "access denied", the entry's marks tell why.
    if (attributes >= 0 && (attributes & kDosDirectory) != 0)
      Note(kDirectory);
    else if (attributes >= 0 && (attributes & kDosReadOnly) != 0)
      Note(kReadOnlyFile);
    else
      Note(openError);
    return FileOpening::kRefused;
  }
  const int32_t size = DosSeek(handle, kDosFromEnd, 0);
  if (attributes < 0 || size < 0) {
    Note(dosError);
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

// DOS tells a full disk only by writing fewer bytes than asked.
int PlatformWriteAt(FileHandle file, uint32_t offset, const void* data, size_t size) {
  const int written = TransferAt(kDosWriteToFile, file, offset, data, size);
  if (written >= 0 && static_cast<size_t>(written) < size) Note(kDiskFull);
  return written;
}

bool PlatformCut(FileHandle file, uint32_t length) {
  if (TransferAt(kDosWriteToFile, file, length, transferArea, 0) != 0) return false;  // a write of none cuts
  const int32_t end = DosSeek(static_cast<DosHandle>(file), kDosFromEnd, 0);
  if (end < 0) Note(dosError);
  return end >= static_cast<int32_t>(length);
}

// DOS writes through to the disk when a file is closed; nothing is kept to
// flush before that.
bool PlatformFlush(FileHandle) { return true; }

FileHandle PlatformCreateUnpublished(const char* name) {
  const DosHandle handle = DosCreate(name, kOrdinaryFile);
  if (handle >= 0) return handle;
  Note(dosError);
  return kNoFile;
}

bool PlatformPublish(FileHandle) { return true; }

void PlatformDiscardCreated(const char* name) { DosDelete(name); }

// A file created anew has no hidden or system mark, nor does the rewritten one.
void PlatformClearUnlistedMarks(const char* name) {
  if ((rewrittenAttributes & kUnlisted) != 0)
    DosSetAttributes(name, static_cast<uint16_t>(rewrittenAttributes & ~kUnlisted));
}

void PlatformForgetFileError() { firstError = 0; }

const char* PlatformFileError() {
  if (firstError == 0) return nullptr;
  for (const Reason& reason : kReasons)
    if (reason.code == firstError) return reason.text;
  return UnknownReason(firstError);
}
