// The file primitives of setup on POSIX, in the current directory.
//
// "Read-only" is a file with no write permission bit for anyone, checked
// explicitly so that root sees the same behaviour as every other user; hidden
// and system marks do not exist here. When no file of the exact name exists,
// a directory entry that differs only in letter case stands for it, as names
// match on DOS.
//
// A save rewrites the existing file in place: its first bytes are
// overwritten, it is cut to the new length and flushed. That needs no write
// access to the directory and no new directory entry, and it keeps the file's
// inode, owner, mode, ACLs, extended attributes and hard links; a symbolic
// link is followed. The record is one block within the first page of a file
// that already holds at least that much, so no new block is allocated (a full
// disk does not stop it) and a crash leaves either the old or the new record
// whole. When a write or the flush fails, the old bytes are written back.
// A file that does not exist yet is made as an unnamed file in its directory
// (O_TMPFILE), written, flushed and only then linked under its name, so no
// crash leaves an empty or partial file behind; where the file system cannot
// make unnamed files, it is created under its name and removed again when it
// could not be written whole.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/setup_platform.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;    // narrowed by the umask or a default ACL
constexpr int kMaxLinkDepth = 40;        // the kernel's own limit on nested links
constexpr size_t kRestorableSize = 512;  // old content kept for putting back

// The one rewrite in progress, between PlatformBeginReplace and
// PlatformFinishReplace.
struct Rewrite {
  FileHandle fd = kNoFile;
  bool created = false;          // the file is new: nothing to put back
  bool unnamed = false;          // made with O_TMPFILE, to be linked as linkPath
  char linkPath[PATH_MAX] = {};  // where a new file goes (links followed)
  off_t offset = 0;              // where the next block is written
  off_t oldSize = 0;
  uint8_t oldBytes[kRestorableSize] = {};
  size_t oldBytesKnown = 0;  // how many of the first bytes oldBytes holds
};
Rewrite rewrite;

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

// The directory part of path ("." for none).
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

// Where a file created under path lands: path itself, or the end of the chain
// of symbolic links that path starts, each relative link taken from the
// directory of the link that holds it. False for a loop or a name too long.
bool CreationPath(const char* path, char* target) {
  snprintf(target, PATH_MAX, "%s", path);
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    char link[PATH_MAX];
    const ssize_t length = readlink(target, link, sizeof link - 1);
    if (length < 0) return errno == EINVAL || errno == ENOENT;  // not a link: the end
    link[length] = '\0';
    if (link[0] == '/') {
      snprintf(target, PATH_MAX, "%s", link);
    } else {
      char directory[PATH_MAX];
      DirectoryOf(target, directory, sizeof directory);
      if (snprintf(target, PATH_MAX, "%s/%s", directory, link) >= PATH_MAX) return false;
    }
  }
  return false;
}

ssize_t ReadFullyAt(int fd, void* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// The count written before the first failure, or -1 when nothing was.
ssize_t WriteFullyAt(int fd, const void* data, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, static_cast<const char*>(data) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WroteFullyAt(int fd, const void* data, size_t size, off_t offset) {
  return WriteFullyAt(fd, data, size, offset) == static_cast<ssize_t>(size);
}

// Opens an existing ordinary file for writing, without waiting on a FIFO or a
// device of that name; for reading too where its mode allows, so that its old
// content can be put back.
int OpenExistingForWriting(const char* path) {
  int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return kNoFile;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || IsReadOnly(info)) {
    close(fd);
    return kNoFile;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  rewrite.oldSize = info.st_size;
  return fd;
}

// Starts a new file that appears under rewrite.linkPath only once it is
// complete; falls back to creating it under its name.
int CreateNewFile() {
  char directory[PATH_MAX];
  DirectoryOf(rewrite.linkPath, directory, sizeof directory);
  const int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    rewrite.unnamed = true;
    return fd;
  }
  const int named = open(rewrite.linkPath, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
  return named < 0 ? kNoFile : named;
}

// Gives the unnamed file its name. Through /proc first, as any user may; with
// AT_EMPTY_PATH where /proc is not mounted.
bool LinkUnnamedFile(int fd) {
  char procPath[64];
  snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, procPath, AT_FDCWD, rewrite.linkPath, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;  // the name was taken meanwhile: leave that file alone
  return linkat(fd, "", AT_FDCWD, rewrite.linkPath, AT_EMPTY_PATH) == 0;
}

// Where the unnamed file cannot be linked: the file is created under its name
// and the content copied from the unnamed one.
bool CopyToNamedFile(int unnamedFd) {
  uint8_t content[kRestorableSize];
  const off_t size = rewrite.offset;
  if (size > static_cast<off_t>(sizeof content) ||
      ReadFullyAt(unnamedFd, content, static_cast<size_t>(size), 0) != size)
    return false;
  const int fd = open(rewrite.linkPath, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return false;
  const bool written = WroteFullyAt(fd, content, static_cast<size_t>(size), 0) && fsync(fd) == 0;
  if (close(fd) != 0 || !written) {
    unlink(rewrite.linkPath);
    return false;
  }
  return true;
}

void SyncDirectoryOf(const char* path) {
  char directory[PATH_MAX];
  DirectoryOf(path, directory, sizeof directory);
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Makes what was written the file's whole content for good.
bool Commit(int fd) {
  if (!rewrite.created) return ftruncate(fd, rewrite.offset) == 0 && fsync(fd) == 0;
  if (fsync(fd) != 0) return false;
  if (rewrite.unnamed && !LinkUnnamedFile(fd) && (errno == EEXIST || !CopyToNamedFile(fd))) return false;
  SyncDirectoryOf(rewrite.linkPath);
  return true;
}

// After a failed rewrite of an existing file: its old first bytes and its
// old length, as far as the system lets them be written back.
void PutOldContentBack(int fd) {
  const size_t written = static_cast<size_t>(rewrite.offset);
  const size_t restorable = written < rewrite.oldBytesKnown ? written : rewrite.oldBytesKnown;
  WroteFullyAt(fd, rewrite.oldBytes, restorable, 0);
  if (rewrite.offset > rewrite.oldSize && ftruncate(fd, rewrite.oldSize) != 0) {
    // Nothing more to try: the save reports its failure already.
  }
  fsync(fd);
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
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(file, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int>(done);
}

void PlatformClose(FileHandle file) { close(file); }

FileHandle PlatformBeginReplace(const char* name) {
  if (rewrite.fd != kNoFile) return kNoFile;
  rewrite = Rewrite{};
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  int fd = OpenExistingForWriting(resolved);
  if (fd == kNoFile) {
    // Only a missing file (a dangling link included) is made anew; an
    // existing one that cannot be rewritten is left as it is.
    struct stat info;
    if (stat(resolved, &info) == 0 || errno != ENOENT || !CreationPath(resolved, rewrite.linkPath)) return kNoFile;
    rewrite.created = true;
    fd = CreateNewFile();
    if (fd == kNoFile) return kNoFile;
  }
  rewrite.fd = fd;
  return fd;
}

int PlatformWriteBlock(FileHandle file, const void* data, size_t size) {
  if (file == kNoFile || file != rewrite.fd) return -1;
  const off_t offset = rewrite.offset;
  if (!rewrite.created && static_cast<size_t>(offset) == rewrite.oldBytesKnown &&
      rewrite.oldBytesKnown + size <= kRestorableSize) {
    const ssize_t count = ReadFullyAt(file, rewrite.oldBytes + offset, size, offset);
    if (count > 0) rewrite.oldBytesKnown += static_cast<size_t>(count);
  }
  const ssize_t written = WriteFullyAt(file, data, size, offset);
  if (written > 0) rewrite.offset += written;
  return static_cast<int>(written);
}

bool PlatformFinishReplace(FileHandle file, bool keep) {
  if (file == kNoFile || file != rewrite.fd) return false;
  rewrite.fd = kNoFile;
  const bool kept = keep && Commit(file);
  if (!kept && !rewrite.created) PutOldContentBack(file);
  // An unnamed file that was never linked goes with its last descriptor.
  const bool closed = close(file) == 0;
  if (!kept && rewrite.created && !rewrite.unnamed) unlink(rewrite.linkPath);
  return kept && closed;
}
