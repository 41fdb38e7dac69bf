// Runs setup on the fake platform once for each scenario folder named on the
// command line, and leaves in each folder what HARNESS.COM leaves in DOSBox:
//
//   in:  START        "absent", "file", "read-only" or "directory"
//        TUNEYARD.CFG the starting bytes (for "file" and "read-only")
//        KEYS.BIN     keystrokes, 2 bytes each, low byte first
//   out: SCREENS.BIN  one 4002-byte snapshot (80x25 character/attribute
//                     pairs, cursor row, cursor column) for each key read,
//                     the screen presented right before it, then one of the
//                     last screen presented when the program ended
//        RESULT.TXT   "exit N", "keys N" (how many were read) and "file
//                     absent", "file directory" or "file HEX"
//
// With --default-record instead it writes the 156 bytes of the default record
// to standard output.
#include <stdio.h>

#include <string>
#include <vector>

#include "platform/fake/setup_fake_platform.h"
#include "setup/config_file.h"
#include "setup/config_record.h"
#include "setup/setup_program.h"

namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t buffer[4096];
  size_t count;
  bytes->clear();
  while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + count);
  fclose(file);
  return true;
}

bool WriteWhole(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

void AppendSnapshot(const Screen& screen, std::string* out) {
  for (const auto& row : screen.cells) {
    for (const Cell& cell : row) {
      out->push_back(static_cast<char>(cell.character));
      out->push_back(static_cast<char>(cell.attribute));
    }
  }
  out->push_back(static_cast<char>(screen.cursorRow));
  out->push_back(static_cast<char>(screen.cursorColumn));
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

bool RunScenario(const std::string& folder) {
  std::vector<uint8_t> start, keys, bytes;
  if (!ReadWhole(folder + "/START", &start) || !ReadWhole(folder + "/KEYS.BIN", &keys)) return false;
  std::string kind(start.begin(), start.end());
  while (!kind.empty() && (kind.back() == '\n' || kind.back() == ' ')) kind.pop_back();

  fake::ResetPlatform();
  fake::SetupPlatform& platform = fake::Platform();
  if (kind == "file" || kind == "read-only") {
    if (!ReadWhole(folder + "/" + kConfigFileName, &bytes)) return false;
    fake::File file;
    file.bytes = bytes;
    file.readOnly = kind == "read-only";
    platform.files[kConfigFileName] = file;
  } else if (kind == "directory") {
    fake::File file;
    file.directory = true;
    platform.files[kConfigFileName] = file;
  } else if (kind != "absent") {
    fprintf(stderr, "%s: unknown start %s\n", folder.c_str(), kind.c_str());
    return false;
  }
  for (size_t i = 0; i + 1 < keys.size(); i += 2)
    platform.keys.push_back(static_cast<Keystroke>(keys[i] | keys[i + 1] << 8));

  const int exitCode = RunSetup();

  std::string screens;
  for (size_t presentedBefore : platform.keysReadAfter) {
    AppendSnapshot(presentedBefore > 0 ? platform.presented[presentedBefore - 1] : platform.initialScreen, &screens);
  }
  AppendSnapshot(platform.presented.empty() ? platform.initialScreen : platform.presented.back(), &screens);

  std::string result =
      "exit " + std::to_string(exitCode) + "\nkeys " + std::to_string(platform.keysReadAfter.size()) + "\nfile ";
  const auto found = platform.files.find(kConfigFileName);
  if (found == platform.files.end()) {
    result += "absent";
  } else if (found->second.directory) {
    result += "directory";
  } else {
    result += Hex(found->second.bytes);
  }
  result += "\n";
  return WriteWhole(folder + "/SCREENS.BIN", screens) && WriteWhole(folder + "/RESULT.TXT", result);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--default-record") {
    ConfigRecord record;
    DefaultConfig(&record);
    return fwrite(record.bytes, 1, kConfigRecordSize, stdout) == kConfigRecordSize ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i) {
    if (!RunScenario(argv[i])) {
      fprintf(stderr, "scenario folder %s could not be run\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
