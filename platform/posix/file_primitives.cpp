// The file primitives of setup on POSIX, in the current directory. How a
// save uses them is SaveFile's.
//
// "Read-only" is a file with no write permission bit for anyone, checked
// explicitly so that root sees the same behaviour as every other user; hidden
// and system marks do not exist here. When no file of the exact name exists,
// a directory entry that differs only in letter case stands for it, as names
// match on DOS.
//
// A file rewritten in place keeps its inode, owner, mode, ACLs, extended
// attributes and hard links, and needs no write access to its directory; a
// symbolic link is followed. A created file is made as an unnamed file in its
// directory (O_TMPFILE) and linked under its name only when published, so no
// crash leaves an empty or partial file behind; where the file system cannot
// make unnamed files, it is created under its name (and removed again when it
// could not be made whole).
//
// A failure is told as the system's reason (strerror, in the C locale) or,
// where this layer itself refuses a file, its own.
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
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask or a default ACL
constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
constexpr int kMaxLinkDepth = 40;      // the kernel's own limit on nested links
constexpr size_t kCopyableSize = 512;  // the most a created file is copied with

// The one created file, from PlatformCreateUnpublished until it is closed
// and, when it could not be made whole, discarded.
struct Creation {
  FileHandle fd = kNoFile;
  bool unnamed = false;          // made with O_TMPFILE, to be linked as linkPath
  bool named = false;            // linkPath is this file's name now
  char linkPath[PATH_MAX] = {};  // where it goes (links followed)
};
Creation creation;

// The first failure since PlatformForgetFileError: an error number, or a
// reason of this layer's own.
struct Failure {
  bool noted = false;
  int error = 0;
  const char* own = nullptr;
};
Failure failure;

// Notes the failure unless one is noted already; false, for the caller to
// return.
bool Fail(int error, const char* own = nullptr) {
  if (!failure.noted) failure = Failure{true, error, own};
  return false;
}

FileHandle NoFileBecause(int error) {
  Fail(error);
  return kNoFile;
}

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
      if (snprintf(target, PATH_MAX, "%s/%s", directory, link) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
      }
    }
  }
  errno = ELOOP;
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

// The count written before the first failure, or -1 when nothing was;
// errno tells why it stopped.
ssize_t WriteFullyAt(int fd, const void* data, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, static_cast<const char*>(data) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // no room for another byte
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Starts a new file that appears under creation.linkPath only once it is
// published; falls back to creating it under its name.
int CreateNewFile() {
  char directory[PATH_MAX];
  DirectoryOf(creation.linkPath, directory, sizeof directory);
  const int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    creation.unnamed = true;
    return fd;
  }
  const int named = open(creation.linkPath, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
  if (named < 0) return kNoFile;
  creation.named = true;
  return named;
}

// The umask narrows a new file's group and other bits as the user wants, but
// a file its owner cannot read and write would be refused by the next start.
void KeepOwnerReadWrite(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && (info.st_mode & kOwnerReadWrite) != kOwnerReadWrite)
    fchmod(fd, (info.st_mode & 07777) | kOwnerReadWrite);
}

// Gives the unnamed file its name. Through /proc first, as any user may; with
// AT_EMPTY_PATH where /proc is not mounted.
bool LinkUnnamedFile(int fd) {
  char procPath[64];
  snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, procPath, AT_FDCWD, creation.linkPath, AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;  // the name was taken meanwhile: leave that file alone
  return linkat(fd, "", AT_FDCWD, creation.linkPath, AT_EMPTY_PATH) == 0;
}

// Where the unnamed file cannot be linked: the file is created under its name
// and the content copied from the unnamed one.
bool CopyToNamedFile(int unnamedFd) {
  uint8_t content[kCopyableSize];
  struct stat info;
  if (fstat(unnamedFd, &info) != 0 || info.st_size > static_cast<off_t>(sizeof content)) return false;
  const size_t size = static_cast<size_t>(info.st_size);
  if (ReadFullyAt(unnamedFd, content, size, 0) != static_cast<ssize_t>(size)) return false;
  const int fd = open(creation.linkPath, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return false;
  creation.named = true;
  KeepOwnerReadWrite(fd);
  const bool written = WriteFullyAt(fd, content, size, 0) == static_cast<ssize_t>(size) && fsync(fd) == 0;
  return close(fd) == 0 && written;
}

void SyncDirectoryOf(const char* path) {
  char directory[PATH_MAX];
  DirectoryOf(path, directory, sizeof directory);
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool PlatformClose(FileHandle file) {
  if (file == creation.fd) creation.fd = kNoFile;
  return close(file) == 0 || Fail(errno);
}

FileOpening PlatformOpenReadWrite(const char* name, FileHandle* file, uint32_t* length) {
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  // Without waiting on a FIFO or a device of that name.
  const int fd = open(resolved, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file (a dangling link included) may be made anew; an
    // existing one that cannot be rewritten is left as it is.
    const int openError = errno;
    struct stat info;
    if (stat(resolved, &info) != 0 && errno == ENOENT) return FileOpening::kMissing;
    Fail(openError, openError == EISDIR ? kDirectoryReason : nullptr);
    return FileOpening::kRefused;
  }
  struct stat info;
  if (fstat(fd, &info) != 0)
    Fail(errno);
  else if (!S_ISREG(info.st_mode))
    Fail(0, "it is not an ordinary file");
  else if (IsReadOnly(info))
    Fail(0, kReadOnlyReason);
  else if (info.st_size > UINT32_MAX)
    Fail(EFBIG);
  if (failure.noted) {
    close(fd);
    return FileOpening::kRefused;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *file = fd;
  *length = static_cast<uint32_t>(info.st_size);
  return FileOpening::kOpened;
}

// Through a descriptor of its own where /proc lets the file be opened again:
// a FUSE FAT file system (fusefat) puts a write that follows a read on the
// same descriptor past the file's end.
int PlatformReadAt(FileHandle file, uint32_t offset, void* buffer, size_t size) {
  char procPath[64];
  snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file);
  const int own = open(procPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened, reopened;
  const bool same = own >= 0 && fstat(file, &opened) == 0 && fstat(own, &reopened) == 0 &&
                    opened.st_dev == reopened.st_dev && opened.st_ino == reopened.st_ino;
  const ssize_t count = ReadFullyAt(same ? own : file, buffer, size, offset);
  if (count < 0) Fail(errno);
  if (own >= 0) close(own);
  return static_cast<int>(count);
}

int PlatformWriteAt(FileHandle file, uint32_t offset, const void* data, size_t size) {
  const ssize_t written = WriteFullyAt(file, data, size, offset);
  if (written != static_cast<ssize_t>(size)) Fail(errno);
  return static_cast<int>(written);
}

bool PlatformCut(FileHandle file, uint32_t length) { return ftruncate(file, length) == 0 || Fail(errno); }

bool PlatformFlush(FileHandle file) { return fsync(file) == 0 || Fail(errno); }

FileHandle PlatformCreateUnpublished(const char* name) {
  if (creation.fd != kNoFile) return NoFileBecause(EBUSY);
  creation = Creation{};
  char resolved[PATH_MAX];
  ResolveName(name, resolved, sizeof resolved);
  // Nothing of that name, or a dangling link: its end is where the file goes.
  struct stat info;
  if (stat(resolved, &info) == 0) return NoFileBecause(EEXIST);
  if (errno != ENOENT || !CreationPath(resolved, creation.linkPath)) return NoFileBecause(errno);
  creation.fd = CreateNewFile();
  if (creation.fd == kNoFile) return NoFileBecause(errno);
  KeepOwnerReadWrite(creation.fd);
  return creation.fd;
}

bool PlatformPublish(FileHandle file) {
  if (file == kNoFile || file != creation.fd) return Fail(EBADF);
  if (creation.unnamed) {
    if (LinkUnnamedFile(file)) {
      creation.named = true;
    } else if (errno == EEXIST || !CopyToNamedFile(file)) {
      return Fail(errno);
    }
  }
  SyncDirectoryOf(creation.linkPath);
  return true;
}

void PlatformDiscardCreated(const char*) {
  // An unnamed file that was never linked went with its last descriptor.
  if (creation.named) unlink(creation.linkPath);
  creation = Creation{};
}

void PlatformClearUnlistedMarks(const char*) {}

void PlatformForgetFileError() { failure = Failure{}; }

// strerror's sentence-case reason with its first letter in lower case where
// the next one is too ("No space left on device" to "no space left on
// device").
const char* PlatformFileError() {
  if (failure.own != nullptr) return failure.own;
  if (!failure.noted || failure.error == 0) return nullptr;
  static char reason[128];
  snprintf(reason, sizeof reason, "%s", strerror(failure.error));
  // ASCII only: LC_CTYPE follows the locale (a Turkish one lowers I to a
  // dotless i), the messages do not.
  auto upper = [](char letter) { return letter >= 'A' && letter <= 'Z'; };
  if (upper(reason[0]) && !upper(reason[1])) reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}
