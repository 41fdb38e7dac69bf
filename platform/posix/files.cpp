// The file primitives of setup on POSIX, in the current directory.
//
// "Read-only" is a file with no write permission bit for anyone, checked
// explicitly so that root sees the same behaviour as every other user; hidden
// and system marks do not exist here. When no file of the exact name exists,
// a directory entry that differs only in letter case stands for it, as names
// match on DOS. A replacement is written to a temporary file beside the target
// (following a symbolic link to its target), flushed, given the old file's
// permissions and renamed over it, so a failure part-way leaves the old file
// whole.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/setup_platform.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

struct Replacement {
  FileHandle fd = kNoFile;
  char temporaryPath[PATH_MAX + 32];
  char targetPath[PATH_MAX];
};
Replacement replacement;

// The name as given if anything of that name exists, else the first entry of
// the current directory that matches it without regard to letter case, else
// the name as given.
void ResolveName(const char* name, char* resolved, size_t size) {
  snprintf(resolved, size, "%s", name);
  struct stat info;
  if (lstat(name, &info) == 0) return;
  DIR* directory = opendir(".");
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    if (strcasecmp(entry->d_name, name) == 0) {
      snprintf(resolved, size, "%s", entry->d_name);
      break;
    }
  }
  closedir(directory);
}

bool IsReadOnly(const struct stat& info) { return (info.st_mode & kAnyWriteBit) == 0; }

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Where the content of a file of that name really lives: a symbolic link is
// followed to its target.
void TargetPath(const char* resolved, char* target) {
  if (realpath(resolved, target) == nullptr) snprintf(target, PATH_MAX, "%s", resolved);
}

// The directory part of path, for the temporary file ("." for none).
void DirectoryOf(const char* path, char* directory, size_t size) {
  snprintf(directory, size, "%s", path);
  char* slash = strrchr(directory, '/');
  if (slash == nullptr)
    snprintf(directory, size, ".");
  else if (slash == directory)
    slash[1] = '\0';
  else
    *slash = '\0';
}

ssize_t ReadFully(int fd, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

ssize_t WriteFully(int fd, const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

void SyncDirectoryOf(const char* path) {
  char directory[PATH_MAX];
  DirectoryOf(path, directory, sizeof directory);
  const int fd = open(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool PlatformFindOrdinaryFile(const char* name) {
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  struct stat info;
  return stat(resolved, &info) == 0 && S_ISREG(info.st_mode);
}

FileHandle PlatformOpenReadWrite(const char* name) {
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  struct stat info;
  if (stat(resolved, &info) != 0 || !S_ISREG(info.st_mode) || IsReadOnly(info)) return kNoFile;
  const int fd = open(resolved, O_RDWR | O_CLOEXEC);
  return fd < 0 ? kNoFile : fd;
}

int PlatformReadBlock(FileHandle file, void* buffer, size_t size) {
  return static_cast<int>(ReadFully(file, buffer, size));
}

void PlatformClose(FileHandle file) { close(file); }

FileHandle PlatformBeginReplace(const char* name) {
  if (replacement.fd != kNoFile) return kNoFile;
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  struct stat info;
  const bool exists = stat(resolved, &info) == 0;
  if (exists && (!S_ISREG(info.st_mode) || IsReadOnly(info))) return kNoFile;

  TargetPath(resolved, replacement.targetPath);
  char directory[PATH_MAX];
  DirectoryOf(replacement.targetPath, directory, sizeof directory);
  snprintf(replacement.temporaryPath, sizeof replacement.temporaryPath, "%s/.tuneyard-save-XXXXXX", directory);
  const int fd = mkstemp(replacement.temporaryPath);
  if (fd < 0) return kNoFile;
  if (exists) {
    fchmod(fd, info.st_mode & 07777);
    if (fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Only the owner's group may differ for an ordinary user; the mode is kept.
    }
  } else {
    fchmod(fd, NewFileMode());
  }
  replacement.fd = fd;
  return fd;
}

int PlatformWriteBlock(FileHandle file, const void* data, size_t size) {
  return static_cast<int>(WriteFully(file, data, size));
}

bool PlatformFinishReplace(FileHandle file, bool keep) {
  if (file == kNoFile || file != replacement.fd) return false;
  replacement.fd = kNoFile;
  bool kept = keep && fsync(file) == 0;
  kept = close(file) == 0 && kept;
  kept = kept && rename(replacement.temporaryPath, replacement.targetPath) == 0;
  if (!kept) {
    unlink(replacement.temporaryPath);
    return false;
  }
  SyncDirectoryOf(replacement.targetPath);
  return true;
}
