#include "platform/posix/terminal/terminfo.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLegacyMagic = 0432;     // numbers of 16 bits
constexpr int kWideMagic = 01036;      // numbers of 32 bits
constexpr size_t kHeaderSize = 12;     // six little-endian 16-bit words
constexpr int kRepeatCharIndex = 121;  // repeat_char among the standard strings
constexpr int kAbsentOffset = -1;
constexpr int kCancelledOffset = -2;

// The compiled form of "%p1%c\E[%p2%{1}%-%db".
constexpr char kEcma48Repeat[] = "%p1%c\x1b[%p2%{1}%-%db";

int SignedWord(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8)); }

}  // namespace

RepeatCapability ParseRepeatCapability(const uint8_t* data, size_t size) {
  if (size < kHeaderSize || size > kMaximumTerminfoEntry) return RepeatCapability::kMalformed;
  const int magic = SignedWord(data);
  if (magic != kLegacyMagic && magic != kWideMagic) return RepeatCapability::kMalformed;
  const int nameSize = SignedWord(data + 2);
  const int booleanCount = SignedWord(data + 4);
  const int numberCount = SignedWord(data + 6);
  const int stringCount = SignedWord(data + 8);
  const int tableSize = SignedWord(data + 10);
  if (nameSize < 0 || booleanCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0) {
    return RepeatCapability::kMalformed;
  }
  // Each count is below 32768, so no sum overflows.
  const size_t numberSize = magic == kWideMagic ? 4 : 2;
  const size_t beforeNumbers = kHeaderSize + static_cast<size_t>(nameSize + booleanCount);
  const size_t offsets = beforeNumbers + beforeNumbers % 2 + numberSize * static_cast<size_t>(numberCount);
  const size_t table = offsets + 2 * static_cast<size_t>(stringCount);
  if (table + static_cast<size_t>(tableSize) > size) return RepeatCapability::kMalformed;
  if (stringCount <= kRepeatCharIndex) return RepeatCapability::kAbsent;

  const int offset = SignedWord(data + offsets + 2 * kRepeatCharIndex);
  if (offset == kAbsentOffset || offset == kCancelledOffset) return RepeatCapability::kAbsent;
  if (offset < 0 || offset >= tableSize) return RepeatCapability::kMalformed;
  const uint8_t* string = data + table + offset;
  const size_t room = static_cast<size_t>(tableSize - offset);
  const void* end = memchr(string, '\0', room);
  if (end == nullptr) return RepeatCapability::kMalformed;
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - string);
  const bool ecma48 = length == sizeof kEcma48Repeat - 1 && memcmp(string, kEcma48Repeat, length) == 0;
  return ecma48 ? RepeatCapability::kEcma48 : RepeatCapability::kOther;
}

namespace {

// The outcome of looking in one directory: found (and what it declares) or
// not there.
struct Lookup {
  bool found;
  RepeatCapability capability;
};

// Reads up to the file's size as fstat gave it (one read, as a rule), or to
// one byte more than an entry may have.
RepeatCapability ReadEntry(int descriptor, off_t fileSize) {
  static uint8_t entry[kMaximumTerminfoEntry + 1];  // one more, to know a file that is too long
  const size_t wanted =
      fileSize >= 0 && static_cast<size_t>(fileSize) < sizeof entry ? static_cast<size_t>(fileSize) : sizeof entry;
  size_t size = 0;
  while (size < wanted) {
    const ssize_t got = read(descriptor, entry + size, wanted - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return RepeatCapability::kMalformed;
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  return ParseRepeatCapability(entry, size);
}

// Only a regular file is read: opening without blocking, a FIFO or a device
// put in its place cannot hold setup up.
Lookup LookInFile(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return {false, RepeatCapability::kAbsent};
  struct stat status;
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  const RepeatCapability capability = regular ? ReadEntry(descriptor, status.st_size) : RepeatCapability::kMalformed;
  close(descriptor);
  return {true, capability};
}

// directory/x/name, then directory/78/name.
Lookup LookInDirectory(const char* directory, size_t length, const char* name) {
  char path[4096];
  const int letter = static_cast<unsigned char>(name[0]);
  const int pathLength = static_cast<int>(length);
  if (snprintf(path, sizeof path, "%.*s/%c/%s", pathLength, directory, letter, name) < static_cast<int>(sizeof path)) {
    const Lookup lookup = LookInFile(path);
    if (lookup.found) return lookup;
  }
  if (snprintf(path, sizeof path, "%.*s/%02x/%s", pathLength, directory, letter, name) <
      static_cast<int>(sizeof path)) {
    return LookInFile(path);
  }
  return {false, RepeatCapability::kAbsent};
}

constexpr const char* kSystemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

Lookup LookInSystemDirectories(const char* name) {
  for (const char* directory : kSystemDirectories) {
    const Lookup lookup = LookInDirectory(directory, strlen(directory), name);
    if (lookup.found) return lookup;
  }
  return {false, RepeatCapability::kAbsent};
}

// Each directory of a colon-separated list; an empty one is the system's.
Lookup LookInList(const char* list, const char* name) {
  for (const char* at = list;;) {
    const char* colon = strchr(at, ':');
    const size_t length = colon == nullptr ? strlen(at) : static_cast<size_t>(colon - at);
    const Lookup lookup = length == 0 ? LookInSystemDirectories(name) : LookInDirectory(at, length, name);
    if (lookup.found || colon == nullptr) return lookup;
    at = colon + 1;
  }
}

bool NcursesTakesName(const char* name) {
  return name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

}  // namespace

RepeatCapability FindRepeatCapability(const char* name) {
  if (name == nullptr || !NcursesTakesName(name)) return RepeatCapability::kAbsent;
  const char* terminfo = getenv("TERMINFO");
  if (terminfo != nullptr && terminfo[0] != '\0') {
    const Lookup lookup = LookInDirectory(terminfo, strlen(terminfo), name);
    if (lookup.found) return lookup.capability;
  }
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    char directory[4096];
    const int length = snprintf(directory, sizeof directory, "%s/.terminfo", home);
    if (length > 0 && length < static_cast<int>(sizeof directory)) {
      const Lookup lookup = LookInDirectory(directory, static_cast<size_t>(length), name);
      if (lookup.found) return lookup.capability;
    }
  }
  const char* directories = getenv("TERMINFO_DIRS");
  if (directories != nullptr && directories[0] != '\0') {
    const Lookup lookup = LookInList(directories, name);
    if (lookup.found) return lookup.capability;
  }
  return LookInSystemDirectories(name).capability;
}
