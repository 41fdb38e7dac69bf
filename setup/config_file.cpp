#include "setup/config_file.h"

#include "setup/setup_platform.h"
#include "setup/text.h"

bool ConfigFileExists(const char* name) { return PlatformFindOrdinaryFile(name); }

void LoadConfig(ConfigRecord* record) {
  bool loaded = false;
  // Write access is asked for although the load never writes: a file that
  // cannot be opened for writing (read-only) fails the load.
  const FileHandle file = PlatformOpenReadWrite(kConfigFileName);
  if (file != kNoFile) {
    loaded = PlatformReadBlock(file, record->bytes, kConfigRecordSize) == static_cast<int>(kConfigRecordSize);
    PlatformClose(file);
  }
  if (!loaded) FillBytes(record->bytes, 0, kConfigRecordSize);
}

void SaveConfig(const ConfigRecord& record) {
  const FileHandle file = PlatformBeginReplace(kConfigFileName);
  if (file == kNoFile) return;
  const bool complete =
      PlatformWriteBlock(file, record.bytes, kConfigRecordSize) == static_cast<int>(kConfigRecordSize);
  PlatformFinishReplace(file, complete);
}
