#include "platform/fake/setup_fake_platform.h"

#include <string.h>

namespace fake {
namespace {

SetupPlatform platform;

// The one replacement in progress.
struct Replacement {
  bool open = false;
  std::string name;
  std::vector<uint8_t> bytes;
};
Replacement replacement;

constexpr FileHandle kReplaceHandle = 2;
constexpr FileHandle kOpenHandle = 1;
std::string openName;
size_t openPosition = 0;

}  // namespace

SetupPlatform& Platform() { return platform; }

void ResetPlatform() {
  platform = SetupPlatform{};
  for (auto& row : platform.initialScreen.cells)
    for (auto& cell : row) cell = Cell{' ', 0x07};
  replacement = Replacement{};
  openName.clear();
  openPosition = 0;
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

FileHandle PlatformOpenReadWrite(const char* name) {
  platform.fileCalls.push_back(std::string("open ") + name);
  const auto it = platform.files.find(name);
  if (it == platform.files.end() || it->second.directory || it->second.readOnly) return kNoFile;
  fake::openName = name;
  fake::openPosition = 0;
  return fake::kOpenHandle;
}

int PlatformReadBlock(FileHandle file, void* buffer, size_t size) {
  platform.fileCalls.push_back("read " + std::to_string(size));
  if (file != fake::kOpenHandle) return -1;
  const std::vector<uint8_t>& bytes = platform.files[fake::openName].bytes;
  const size_t available = bytes.size() - fake::openPosition;
  const size_t count = size < available ? size : available;
  if (count > 0) memcpy(buffer, bytes.data() + fake::openPosition, count);
  fake::openPosition += count;
  return static_cast<int>(count);
}

void PlatformClose(FileHandle) { platform.fileCalls.push_back("close"); }

FileHandle PlatformBeginReplace(const char* name) {
  platform.fileCalls.push_back(std::string("replace ") + name);
  const auto it = platform.files.find(name);
  if (it != platform.files.end() && (it->second.directory || it->second.readOnly)) return kNoFile;
  fake::replacement = fake::Replacement{true, name, {}};
  return fake::kReplaceHandle;
}

int PlatformWriteBlock(FileHandle file, const void* data, size_t size) {
  platform.fileCalls.push_back("write " + std::to_string(size));
  if (file != fake::kReplaceHandle || !fake::replacement.open) return -1;
  const size_t room = platform.freeSpace - fake::replacement.bytes.size();
  const size_t count = size < room ? size : room;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  fake::replacement.bytes.insert(fake::replacement.bytes.end(), bytes, bytes + count);
  return static_cast<int>(count);
}

bool PlatformFinishReplace(FileHandle file, bool keep) {
  platform.fileCalls.push_back(keep ? "finish keep" : "finish discard");
  if (file != fake::kReplaceHandle || !fake::replacement.open) return false;
  if (keep) platform.files[fake::replacement.name] = fake::File{fake::replacement.bytes};
  fake::replacement = fake::Replacement{};
  return keep;
}
