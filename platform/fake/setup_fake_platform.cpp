#include "platform/fake/setup_fake_platform.h"

#include <string.h>

namespace fake {
namespace {

SetupPlatform platform;

// Handles: an existing file opened, a created one.
constexpr FileHandle kOpenHandle = 1;
constexpr FileHandle kCreatedHandle = 2;
std::string openName;
std::vector<uint8_t> created;  // the created file's bytes, nameless until published
std::string createdName;
bool createdPublished = false;
std::map<std::string, int> callCounts;
std::string failure;  // the reason of the first failure since it was forgotten
bool failed = false;

// Returns false, noting the reason unless an earlier failure was noted.
bool Fails(const std::string& reason) {
  if (!failed) failure = reason;
  failed = true;
  return false;
}

// Notes the call; false when it is the one made to fail.
bool Called(const std::string& call) {
  platform.fileCalls.push_back(call);
  const std::string kind = call.substr(0, call.find(' '));
  if (kind == platform.failingCall && ++callCounts[kind] == platform.failingOccurrence) return Fails(kind + " failed");
  return true;
}

std::vector<uint8_t>* BytesOf(FileHandle file) {
  if (file == kOpenHandle && platform.files.count(openName) != 0) return &platform.files[openName].bytes;
  if (file == kCreatedHandle) return &created;
  return nullptr;
}

}  // namespace

SetupPlatform& Platform() { return platform; }

void ResetPlatform() {
  platform = SetupPlatform{};
  for (auto& row : platform.initialScreen.cells)
    for (auto& cell : row) cell = Cell{' ', 0x07};
  openName.clear();
  created.clear();
  createdName.clear();
  createdPublished = false;
  callCounts.clear();
  failed = false;
}

void TypeText(const std::string& text) {
  for (unsigned char c : text) platform.keys.push_back(c);
}

void PressExtendedKey(uint8_t scanCode) { platform.keys.push_back(static_cast<Keystroke>(scanCode << 8)); }

void PressKey(uint8_t character) { platform.keys.push_back(character); }

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.cells[row]) text += static_cast<char>(cell.character);
  return text;
}

}  // namespace fake

using fake::platform;

void PlatformInitialScreen(Screen* screen) { *screen = platform.initialScreen; }

void PlatformPresent(const Screen& screen) { platform.presented.push_back(screen); }

void PlatformBeep() { platform.beepsAfter.push_back(platform.presented.size()); }

void PlatformBreakCheckingOff() { platform.breakCheckingOff = true; }

bool PlatformReadKeystroke(Keystroke* key) {
  if (platform.keys.empty()) return false;
  *key = platform.keys.front();
  platform.keys.pop_front();
  platform.keysReadAfter.push_back(platform.presented.size());
  return true;
}

void PlatformEnd() { platform.ended = true; }

bool PlatformFindOrdinaryFile(const char* name) {
  platform.fileCalls.push_back(std::string("find ") + name);
  const auto it = platform.files.find(name);
  return it != platform.files.end() && !it->second.directory && !it->second.hidden && !it->second.system;
}

bool PlatformClose(FileHandle) { return fake::Called("close"); }

FileOpening PlatformOpenReadWrite(const char* name, FileHandle* file, uint32_t* length) {
  const bool works = fake::Called(std::string("open ") + name);
  const auto it = platform.files.find(name);
  if (it == platform.files.end()) return works ? FileOpening::kMissing : FileOpening::kRefused;
  if (!works) return FileOpening::kRefused;
  if (it->second.directory || it->second.readOnly) {
    fake::Fails(it->second.directory ? kDirectoryReason : kReadOnlyReason);
    return FileOpening::kRefused;
  }
  fake::openName = name;
  *file = fake::kOpenHandle;
  *length = static_cast<uint32_t>(it->second.bytes.size());
  return FileOpening::kOpened;
}

int PlatformReadAt(FileHandle file, uint32_t offset, void* buffer, size_t size) {
  if (!fake::Called("read-at " + std::to_string(offset) + " " + std::to_string(size))) return -1;
  const std::vector<uint8_t>* bytes = fake::BytesOf(file);
  if (bytes == nullptr) {
    fake::Fails("no such file");
    return -1;
  }
  const size_t available = offset < bytes->size() ? bytes->size() - offset : 0;
  const size_t count = size < available ? size : available;
  if (count > 0) memcpy(buffer, bytes->data() + offset, count);
  return static_cast<int>(count);
}

// Growth past a file's end takes free space; a write stops where it runs out.
int PlatformWriteAt(FileHandle file, uint32_t offset, const void* data, size_t size) {
  if (!fake::Called("write-at " + std::to_string(offset) + " " + std::to_string(size))) return -1;
  std::vector<uint8_t>* bytes = fake::BytesOf(file);
  if (bytes == nullptr || offset > bytes->size()) {
    fake::Fails("no such place in the file");
    return -1;
  }
  const size_t growth = offset + size > bytes->size() ? offset + size - bytes->size() : 0;
  const size_t taken = growth < platform.freeSpace ? growth : platform.freeSpace;
  const size_t count = size - (growth - taken);
  if (count < size) fake::Fails("the medium is full");
  if (count == 0) return -1;
  platform.freeSpace -= taken;
  if (offset + count > bytes->size()) bytes->resize(offset + count);
  memcpy(bytes->data() + offset, data, count);
  return static_cast<int>(count);
}

bool PlatformCut(FileHandle file, uint32_t length) {
  if (!fake::Called("cut " + std::to_string(length))) return false;
  std::vector<uint8_t>* bytes = fake::BytesOf(file);
  if (bytes == nullptr || length > bytes->size()) return fake::Fails("no such place in the file");
  if (platform.freeSpace != SIZE_MAX) platform.freeSpace += bytes->size() - length;
  bytes->resize(length);
  return true;
}

bool PlatformFlush(FileHandle) { return fake::Called("flush"); }

FileHandle PlatformCreateUnpublished(const char* name) {
  if (!fake::Called(std::string("create ") + name)) return kNoFile;
  if (platform.files.count(name) != 0) {
    fake::Fails("the name is taken");
    return kNoFile;
  }
  fake::created.clear();
  fake::createdName = name;
  fake::createdPublished = false;
  return fake::kCreatedHandle;
}

bool PlatformPublish(FileHandle file) {
  if (!fake::Called("publish")) return false;
  if (file != fake::kCreatedHandle || platform.files.count(fake::createdName) != 0)
    return fake::Fails("the name is taken");
  platform.files[fake::createdName] = fake::File{fake::created};
  fake::createdPublished = true;
  return true;
}

void PlatformDiscardCreated(const char* name) {
  fake::Called(std::string("discard ") + name);
  if (fake::createdPublished && name == fake::createdName) platform.files.erase(name);
}

void PlatformClearUnlistedMarks(const char* name) {
  fake::Called(std::string("unmark ") + name);
  const auto it = platform.files.find(name);
  if (it == platform.files.end()) return;
  it->second.hidden = false;
  it->second.system = false;
}

void PlatformForgetFileError() { fake::failed = false; }

const char* PlatformFileError() { return fake::failed ? fake::failure.c_str() : nullptr; }
