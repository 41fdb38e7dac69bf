#include "setup/config_file.h"

#include "setup/file_save.h"
#include "setup/setup_platform.h"
#include "setup/text.h"

bool ConfigFileExists(const char* name) { return PlatformFindOrdinaryFile(name); }

bool LoadConfig(ConfigRecord* record) {
  bool loaded = false;
  // Write access is asked for although the load never writes: a file that
  // cannot be opened for writing (read-only) fails the load.
  FileHandle file = kNoFile;
  uint32_t length = 0;
  const FileOpening opening = PlatformOpenReadWrite(kConfigFileName, &file, &length);
  const bool opened = opening == FileOpening::kOpened || opening == FileOpening::kOpenedReadOnly;
  if (opened) {
    loaded = PlatformReadAt(file, 0, record->bytes, kConfigRecordSize) == static_cast<int>(kConfigRecordSize);
    PlatformClose(file);
  }
  if (!loaded) FillBytes(record->bytes, 0, kConfigRecordSize);
  return opened;
}

void CreateConfig(const ConfigRecord& record) { CreateFile(kConfigFileName, record.bytes, kConfigRecordSize); }

bool SaveConfig(const ConfigRecord& record, const char** reason) {
  return SaveFile(kConfigFileName, record.bytes, kConfigRecordSize, reason);
}
