// A preloaded library that makes a program's file writes fail the way a
// failing disk does, chosen by TUNEYARD_WRITE_FAULT:
//   "short:N"  the first pwrite writes at most N bytes (none: it fails with
//              EIO), the one after a cut write fails with EIO, later ones
//              work (so a program can put data back);
//   "fsync"    the first fsync or fdatasync fails with EIO.
// Only pwrite is touched: the terminal is written with write.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

namespace {

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using SyncFunction = int (*)(int);

int pwriteCalls = 0;
bool failNextPwrite = false;
int syncCalls = 0;

// The byte limit of "short:N", or -1 when writes are not to be cut.
long ShortWriteLimit() {
  const char* fault = getenv("TUNEYARD_WRITE_FAULT");
  if (fault == nullptr || strncmp(fault, "short:", 6) != 0) return -1;
  return strtol(fault + 6, nullptr, 10);
}

bool SyncFails() {
  const char* fault = getenv("TUNEYARD_WRITE_FAULT");
  return fault != nullptr && strcmp(fault, "fsync") == 0;
}

ssize_t FaultyPwrite(PwriteFunction real, int fd, const void* data, size_t size, off_t offset) {
  const long limit = ShortWriteLimit();
  const bool first = ++pwriteCalls == 1;
  if (failNextPwrite || (first && limit == 0)) {
    failNextPwrite = false;
    errno = EIO;
    return -1;
  }
  if (first && limit > 0 && size > static_cast<size_t>(limit)) {
    size = static_cast<size_t>(limit);
    failNextPwrite = true;
  }
  return real(fd, data, size, offset);
}

int FaultySync(SyncFunction real, int fd) {
  if (SyncFails() && ++syncCalls == 1) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

}  // namespace

extern "C" {
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static const auto real = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite"));
  return FaultyPwrite(real, fd, data, size, offset);
}
ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
  static const auto real = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite64"));
  return FaultyPwrite(real, fd, data, size, offset);
}
int fsync(int fd) {
  static const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fsync"));
  return FaultySync(real, fd);
}
int fdatasync(int fd) {
  static const auto real = reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, "fdatasync"));
  return FaultySync(real, fd);
}
}
