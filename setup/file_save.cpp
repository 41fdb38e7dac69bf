#include "setup/file_save.h"

#include "setup/setup_platform.h"

namespace {

// After a failed rewrite: the old first bytes over those written (written
// is -1 when nothing was), and the old length where the file grew.
void PutOldContentBack(FileHandle file, const uint8_t* old, int known, int written, uint32_t oldLength) {
  const int overwritten = written < known ? written : known;
  if (overwritten > 0) PlatformWriteAt(file, 0, old, static_cast<size_t>(overwritten));
  if (written > 0 && static_cast<uint32_t>(written) > oldLength) PlatformCut(file, oldLength);
  PlatformFlush(file);
}

// The old bytes a rewrite overwrites; at file scope, since its fixed address
// takes less code in the 16-bit program than a place on the stack.
uint8_t old[kMostSavedBytes];

bool Rewrite(FileHandle file, uint32_t oldLength, const uint8_t* bytes, size_t size) {
  const int known = PlatformReadAt(file, 0, old, size);
  if (known < 0) return false;
  const int written = PlatformWriteAt(file, 0, bytes, size);
  // Only a file longer than the new content is cut: some file systems
  // refuse even a cut that would change nothing.
  if (written == static_cast<int>(size) && (oldLength <= size || PlatformCut(file, static_cast<uint32_t>(size))) &&
      PlatformFlush(file))
    return true;
  PutOldContentBack(file, old, known, written, oldLength);
  return false;
}

bool Create(const char* name, const uint8_t* bytes, size_t size) {
  const FileHandle file = PlatformCreateUnpublished(name);
  if (file == kNoFile) return false;
  const bool whole =
      PlatformWriteAt(file, 0, bytes, size) == static_cast<int>(size) && PlatformFlush(file) && PlatformPublish(file);
  const bool closed = PlatformClose(file);
  if (whole && closed) return true;
  PlatformDiscardCreated(name);
  return false;
}

// Why a save failed where no call did: the policy's own reasons.
constexpr const char* kTooLong = "the content is too long";
constexpr const char* kNoReason = "the system gave no reason";

// Set when the policy itself declined the save.
const char* declined;

// Opens what stands at the name and rewrites it in place when mayRewrite,
// or creates the file where nothing does.
bool Store(const char* name, const uint8_t* bytes, size_t size, bool mayRewrite) {
  PlatformForgetFileError();
  declined = nullptr;
  FileHandle file = kNoFile;
  uint32_t length = 0;
  const FileOpening opening = PlatformOpenReadWrite(name, &file, &length);
  if (opening == FileOpening::kMissing) return Create(name, bytes, size);
  if (opening == FileOpening::kRefused) return false;
  // A file marked read-only is left as it is, though it was opened.
  if (opening == FileOpening::kOpenedReadOnly) declined = kReadOnlyReason;
  const bool rewritten = mayRewrite && opening == FileOpening::kOpened && Rewrite(file, length, bytes, size);
  const bool closed = PlatformClose(file);
  if (rewritten) PlatformClearUnlistedMarks(name);
  return rewritten && closed;
}

}  // namespace

bool SaveFile(const char* name, const uint8_t* bytes, size_t size, const char** reason) {
  if (size > kMostSavedBytes) {
    *reason = kTooLong;
    return false;
  }
  if (Store(name, bytes, size, true)) return true;
  *reason = declined != nullptr ? declined : PlatformFileError();
  if (*reason == nullptr) *reason = kNoReason;
  return false;
}

bool CreateFile(const char* name, const uint8_t* bytes, size_t size) { return Store(name, bytes, size, false); }
